#pragma once

#include "modules/route/models/StatusVisita.h"
#include "modules/route/widgets/CardClienteBase.h"

class InfoRowWidget;

// The client being visited, in detail: photo or letter, names, outcome pill, registration,
// phone with its type, preferred address with a map button, preferred hours and situation.
// It first shows what the client record gives and then reads the photo, the default phone's
// type and the preferred address.
class CardClienteDetalhadoWidget : public CardClienteBase {
    Q_OBJECT
public:
    CardClienteDetalhadoWidget(const Cliente &cliente, std::optional<StatusVisita> status,
                               EnderecoVisitaUtils::Fallback formatarEndereco,
                               std::optional<QString> justificativa, DatabaseHelper &db, UrlOpener &opener,
                               QWidget *parent = nullptr);

    // The fantasy name is worth showing: not blank and not the legal name again (letter case
    // and surrounding blanks aside).
    static bool mostrarNomeFantasia(const Cliente &cliente);

protected:
    void aplicar(const Lido &lido) override;

private:
    QWidget *buildHeader(std::optional<StatusVisita> status, const std::optional<QString> &justificativa);
    QWidget *buildEndereco();
    QWidget *buildSituacao();

    InfoRowWidget *telefone_ = nullptr;
};
