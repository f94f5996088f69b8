#pragma once

#include <QString>

// A tooltip for text from outside (names from the ERP, typed reasons). Qt draws a tooltip that
// looks like markup as markup, so such a text is given as the markup of itself and shows as
// written; any other text is returned unchanged.
QString plainToolTip(const QString &text);
