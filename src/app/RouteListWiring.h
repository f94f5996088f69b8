#pragma once

class QWidget;
struct HomeContext;

// The route list as the home screen's "Rotas" card opens it: the real order form on the
// navigator, the desktop's URL opener and file dialogs, the lock PIN and the route backup
// services.
QWidget *newRouteListPage(const HomeContext &context);
