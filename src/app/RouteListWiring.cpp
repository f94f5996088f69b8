/*
 * Builds the route list page from the home context. It gathers the context's shared objects, some
 * newly made helpers and four callbacks into one contexto and moves that into the page. The backup
 * and remote services are looked up when a callback runs, not while the page is being built.
 */
#include "app/RouteListWiring.h"

#include "app/NavigatorOrderFormLauncher.h"
#include "modules/route/screens/RouteListPage.h"
#include "platform/ui/QtFileDialogs.h"
#include "platform/ui/QtUrlOpener.h"
#include "screens/HomePage.h"
#include "services/RotasRemoteSyncService.h"
#include "services/SyncRotasBackupService.h"
#include "widgets/SenhaBloqueioDialog.h"

QWidget *newRouteListPage(const HomeContext &context) {
    // Clock has no mutable state; the order form's context merely asks for a plain reference.
    Clock &clock = const_cast<Clock &>(context.clock);
    // Both backup callbacks capture this pointer by value, so the dialogs object stays alive after
    // this function has returned.
    auto dialogos = std::make_shared<QtFileDialogs>();
    RouteListPage::Contexto contexto{
        context.navigator,
        context.appState,
        context.database,
        clock,
        std::make_shared<QtUrlOpener>(),
        std::make_shared<NavigatorOrderFormLauncher>(context.navigator, context.appState, context.database,
                                                     clock),
        [](QWidget *parent, const QString &titulo) { return verificarSenhaBloqueio(parent, titulo); },
        [dialogos](qint64 idVendedor, qint64 idLoja) {
            return SyncRotasBackupService::instance().salvarBackup(*dialogos, idVendedor, idLoja);
        },
        [dialogos](qint64 idVendedor, qint64 idLoja) {
            return SyncRotasBackupService::instance().recuperarBackup(*dialogos, idVendedor, idLoja);
        },
        [](const RouteListController::ParametrosServidor &p) {
            // The fields go by position, and baixar below is given them in the same order.
            return RotasRemoteSyncService::instance().enviar(p.codFilial, p.idLoja, p.idPessoaVendedor,
                                                             p.idVendedor);
        },
        [](const RouteListController::ParametrosServidor &p) {
            return RotasRemoteSyncService::instance().baixar(p.codFilial, p.idLoja, p.idPessoaVendedor,
                                                             p.idVendedor);
        },
    };
    // No parent is passed here, so the caller has to place or own the page.
    return new RouteListPage(std::move(contexto));
}
