#pragma once

// The layout of an order document: a plain table, or with product photos. Never stored: it
// travels from the export choice to the document writer.
enum class LayoutRelatorioPedido { padrao, comFotos };
