/*
 * Answers a position question through a source that lives only for that question. pedirPosicao
 * connects the source's reading, its failure and a timer of its own to one shared closing step,
 * then asks for an update. Whichever arrives first closes the question, and later arrivals find
 * the flag raised and do nothing. Callbacks run from signals or the event loop, so the asking
 * thread needs one.
 */
#include "platform/QtPositionProvider.h"

#include <QGeoPositionInfoSource>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

QString textoDoErro(QGeoPositionInfoSource::Error erro) {
    switch (erro) {
    case QGeoPositionInfoSource::AccessError:
        return QtPositionProvider::tr("o sistema negou o acesso à localização");
    case QGeoPositionInfoSource::ClosedError:
        return QtPositionProvider::tr("o serviço de localização foi desligado");
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return QtPositionProvider::tr("tempo esgotado sem uma posição");
    default:
        // Any other code of the source ends up here, so a text comes back for every value.
        return QtPositionProvider::tr("falha do serviço de localização");
    }
}

} // namespace

QtPositionProvider::QtPositionProvider()
    : QtPositionProvider([] { return QGeoPositionInfoSource::createDefaultSource(nullptr); }) {}

QtPositionProvider::QtPositionProvider(Fonte fonte, std::chrono::milliseconds folga)
    : fonte_(std::move(fonte))
    , folga_(folga) {}

bool QtPositionProvider::servicoAtivo() {
    std::unique_ptr<QGeoPositionInfoSource> fonte(fonte_());
    // A source that exists but offers no positioning method counts as inactive, the same as no
    // source.
    return fonte && fonte->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

void QtPositionProvider::pedirPosicao(std::chrono::milliseconds limite, QObject *contexto, Lida lida,
                                      Falhou falhou) {
    QPointer<QObject> guarda(contexto);
    QGeoPositionInfoSource *fonte = fonte_();
    if (!fonte) {
        // Answered from the event loop, as a source would.
        QTimer::singleShot(0, contexto, [falhou] { falhou(tr("nenhum serviço de localização disponível")); });
        return;
    }
    // The first of the reading, the source's failure and our own limit ends the question; the
    // source goes with it, whether or not the asker is still there.
    auto encerrado = std::make_shared<bool>(false);
    // The flag is shared because each handler holds its own copy of this lambda. The source is
    // deleted later, not at once, since this may run inside one of its own signals. The asker is
    // checked last: if it is gone, the source is still released but no callback runs.
    auto encerrar = [fonte, guarda, encerrado](const std::function<void()> &responder) {
        if (*encerrado)
            return;
        *encerrado = true;
        fonte->disconnect();
        fonte->deleteLater();
        if (guarda)
            responder();
    };
    QObject::connect(fonte, &QGeoPositionInfoSource::positionUpdated, fonte,
                     [encerrar, lida, falhou](const QGeoPositionInfo &info) {
                         encerrar([&] {
                             if (info.isValid() && info.coordinate().isValid())
                                 lida({info.coordinate().latitude(), info.coordinate().longitude()});
                             else
                                 falhou(tr("posição inválida"));
                         });
                     });
    QObject::connect(fonte, &QGeoPositionInfoSource::errorOccurred, fonte,
                     [encerrar, falhou](QGeoPositionInfoSource::Error erro) {
                         // NoError is no failure, so it leaves the question open.
                         if (erro != QGeoPositionInfoSource::NoError)
                             encerrar([&] { falhou(textoDoErro(erro)); });
                     });
    // Some sources never answer at all.
    QTimer::singleShot(limite + folga_, fonte, [encerrar, falhou] {
        // With a limit of 10 s and the default slack of 2 s this fires at 12 s, which lets the
        // source report its own timeout first.
        encerrar([&] { falhou(textoDoErro(QGeoPositionInfoSource::UpdateTimeoutError)); });
    });
    // Satellites first: the most accurate reading the source can give.
    fonte->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
    // Asked only after the handlers are connected, so an answer given during this call is not
    // lost.
    fonte->requestUpdate(static_cast<int>(limite.count()));
}
