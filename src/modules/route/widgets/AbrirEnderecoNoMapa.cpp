/*
 * Builds the map link first and hands it to the opener only when there is one, reporting a refusal
 * as a warning and an exception as an error.
 */
#include "modules/route/widgets/AbrirEnderecoNoMapa.h"

#include "platform/UrlOpener.h"
#include "utils/ErrorText.h"
#include "widgets/MessageBar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

void abrirEnderecoNoMapaExterno(QWidget *tela, const QString &texto, UrlOpener &opener, const QString &base) {
    const std::optional<QUrl> link = EnderecoVisitaUtils::linkMapa(texto, base);
    // A base address that linkMapa refuses ends here as silently as a blank text.
    if (!link)
        return;
    // QPointer becomes null if the screen is destroyed while the opener runs, so both message
    // branches test it before use.
    const QPointer<QWidget> guarda(tela);
    try {
        const bool aberto = opener.open(*link);
        if (!aberto && guarda)
            MessageBar::warning(guarda,
                                QCoreApplication::translate("EnderecoVisita",
                                                            "Não foi possível abrir o aplicativo de mapas."),
                                4000);
    } catch (const std::exception &e) {
        if (guarda)
            MessageBar::error(guarda, QCoreApplication::translate("EnderecoVisita", "Erro ao abrir mapa: ") +
                                          errorText(e));
    }
}
