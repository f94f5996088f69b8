/*
 * Plays a Qt position source from a GeoSourceScript. The function made by fonte() creates a source
 * holding a pointer to the script; the source writes what it is asked into the script and reads
 * its answers from there. Sources made from one script therefore share its settings and counters.
 */
#include "support/position/ScriptedGeoSource.h"

#include <QGeoPositionInfoSource>
#include <QTimer>

namespace {

class FonteRoteirizada : public QGeoPositionInfoSource {
public:
    explicit FonteRoteirizada(GeoSourceScript *roteiro)
        : QGeoPositionInfoSource(nullptr)
        , roteiro_(roteiro) {
        // criadas only grows, while vivas falls again in the destructor, so the two together show
        // whether a source was deleted.
        ++roteiro_->criadas;
        ++roteiro_->vivas;
    }
    ~FonteRoteirizada() override { --roteiro_->vivas; }

    // An invalid position, so a reading can come only through requestUpdate().
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override {
        return roteiro_->semMetodos ? NoPositioningMethods : AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return erro_; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int timeout) override {
        roteiro_->ultimoTimeout = timeout;
        // True only when satellite is the sole preferred method, not when it is one of several.
        roteiro_->satelitePreferido = preferredPositioningMethods() == SatellitePositioningMethods;
        // The delayed answer needs a running event loop and is dropped if the source is destroyed
        // first, since `this` is the timer's context. responder() reads the script when it runs,
        // so changes made after the request still count.
        if (roteiro_->responderJa)
            responder();
        else
            QTimer::singleShot(0, this, [this] { responder(); });
    }

private:
    void responder() {
        using R = GeoSourceScript::Resposta;
        switch (roteiro_->resposta) {
        case R::posicao:
            emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(roteiro_->latitude, roteiro_->longitude),
                                                  QDateTime::currentDateTimeUtc()));
            break;
        case R::posicaoInvalida:
            emit positionUpdated(QGeoPositionInfo());
            break;
        case R::erroAcesso:
            // Set before the signal, so that a slot calling error() already sees the new value.
            erro_ = AccessError;
            emit errorOccurred(AccessError);
            break;
        case R::tempoEsgotado:
            erro_ = UpdateTimeoutError;
            emit errorOccurred(UpdateTimeoutError);
            break;
        case R::silencio:
            break;
        }
        // A source may answer twice; only the first counts.
        if (roteiro_->resposta == R::posicao)
            emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(1, 1), QDateTime::currentDateTimeUtc()));
    }

    GeoSourceScript *roteiro_;
    Error erro_ = NoError;
};

} // namespace

QtPositionProvider::Fonte GeoSourceScript::fonte() {
    // existe is checked at each call of the returned function, not when fonte() runs. The source
    // has no parent, so the caller has to delete it.
    return [this]() -> QGeoPositionInfoSource * { return existe ? new FonteRoteirizada(this) : nullptr; };
}
