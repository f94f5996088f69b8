#pragma once

#include "models/Cliente.h"
#include "models/EnderecoCliente.h"
#include "modules/route/models/StatusVisita.h"
#include "modules/route/services/EnderecoVisitaUtils.h"

#include <QFrame>

#include <optional>

class DatabaseHelper;
class InfoRowWidget;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class UrlOpener;

// The client being visited, in detail: photo or letter, names, outcome pill, registration,
// phone with its type, preferred address with a map button, preferred hours and situation.
// It first shows what the client record gives and then reads the photo, the default phone's
// type and the preferred address; a result for a card already gone is dropped.
class CardClienteDetalhadoWidget : public QFrame {
    Q_OBJECT
public:
    CardClienteDetalhadoWidget(const Cliente &cliente, std::optional<StatusVisita> status,
                               EnderecoVisitaUtils::Fallback formatarEndereco,
                               std::optional<QString> justificativa, DatabaseHelper &db, UrlOpener &opener,
                               QWidget *parent = nullptr);

    // The fantasy name is worth showing: not blank and not the legal name again (letter case
    // and surrounding blanks aside).
    static bool mostrarNomeFantasia(const Cliente &cliente);
    // The default phone's type of the client; none without id, without a default phone, or
    // when the read fails.
    static std::optional<QString> obterTipoTelefone(DatabaseHelper &db, std::optional<qint64> idCliente);

    bool carregando() const { return carregando_; }
    // What the avatar shows: "letra" or "foto".
    QString avatar() const;
    // The address text shown (empty when there is none).
    QString enderecoTexto() const { return endereco_; }

private:
    struct Lido;
    QWidget *buildHeader(std::optional<StatusVisita> status, const std::optional<QString> &justificativa);
    QWidget *buildEndereco();
    QWidget *buildSituacao();
    void aplicar(const Lido &lido);
    void mostrarEndereco();

    Cliente cliente_;
    EnderecoVisitaUtils::Fallback formatarEndereco_;
    UrlOpener &opener_;
    bool carregando_ = true;
    QString endereco_;
    QLabel *avatar_ = nullptr;
    InfoRowWidget *telefone_ = nullptr;
    QWidget *enderecoBox_ = nullptr;
    QLabel *enderecoLabel_ = nullptr;
    QProgressBar *enderecoCarregando_ = nullptr;
};
