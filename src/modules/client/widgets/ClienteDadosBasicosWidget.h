#pragma once

#include "modules/client/services/ClienteDadosValidacao.h"

#include <QWidget>

#include <functional>
#include <optional>

class AvisoDuplicadoLocal;
class BusyIndicator;
class QAction;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QToolButton;

// The fields that identify a client in the client form: person type, CNPJ, name, fantasy name,
// CPF, RG and state registration. The page owns the values (its text holders are this section's
// fields) and decides the warnings; the section shows them and reports the person type.
class ClienteDadosBasicosWidget : public QWidget {
    Q_OBJECT
public:
    using TipoCallback = std::function<void(const QString &)>;

    explicit ClienteDadosBasicosWidget(TipoCallback onTipoPessoaChanged, QWidget *parent = nullptr);

    // "F" shows the natural-person layout; anything else the company's, with a choice selected
    // only for "J" or none.
    void setTipoPessoa(const std::optional<QString> &tipoPessoa);
    void setBuscandoCnpj(bool buscando);
    void setAvisoInscricaoEstadual(const std::optional<QString> &aviso);
    void setAvisosDuplicados(const std::optional<QString> &cnpj, const std::optional<QString> &cpf);

    QLineEdit *cnpj() const { return cnpj_; }
    QLineEdit *razaoSocial() const { return razaoSocial_; }
    QLineEdit *nomeFantasia() const { return nomeFantasia_; }
    QLineEdit *cpf() const { return cpf_; }
    QLineEdit *rg() const { return rg_; }
    QLineEdit *inscricaoEstadual() const { return inscricaoEstadual_; }

    // Shows each field's message (or clears it); true when every field is valid.
    bool validar();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Campo {
        QWidget *box = nullptr;
        QLabel *label = nullptr;
        QLineEdit *edit = nullptr;
        QAction *icon = nullptr;
        QLabel *erro = nullptr;
    };
    Campo novoCampo(const char *nome);
    void atualizarLayout();
    void mostrarErro(const Campo &campo, const std::optional<QString> &mensagem);
    void refreshLook();

    TipoCallback onTipoPessoaChanged_;
    std::optional<QString> tipoPessoa_;
    std::optional<QString> avisoInscricaoEstadual_;
    std::optional<QString> avisoCnpj_;
    std::optional<QString> avisoCpf_;

    QButtonGroup *tipos_;
    QToolButton *fisica_;
    QToolButton *juridica_;
    Campo cnpjCampo_, razaoCampo_, fantasiaCampo_, cpfCampo_, rgCampo_, ieCampo_;
    QLineEdit *cnpj_, *razaoSocial_, *nomeFantasia_, *cpf_, *rg_, *inscricaoEstadual_;
    BusyIndicator *cnpjBusy_;
    QAction *cnpjBusca_;
    AvisoDuplicadoLocal *avisoCnpjBox_;
    AvisoDuplicadoLocal *avisoCpfBox_;
    QLabel *ieAjuda_;
    AvisoDuplicadoLocal *avisoIeBox_;
};
