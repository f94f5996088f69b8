#pragma once

#include "models/Cliente.h"
#include "models/Loja.h"
#include "modules/client/models/CnpjServiceResult.h"
#include "modules/client/services/ClienteFormDados.h"
#include "modules/client/widgets/EnderecoCardWidget.h"

#include <QWidget>

#include <chrono>
#include <optional>

class AppBar;
class BusyIndicator;
class ClienteDadosBasicosWidget;
class ClienteObservacoesWidget;
class ClienteRegimeTributarioWidget;
class ClienteSituacaoCard;
class DatabaseHelper;
class EmailsClienteWidget;
class EnderecosClienteWidget;
class HorarioAtendimentoWidget;
class PositionProvider;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTextDocument;
class QTimer;
class QToolButton;
class QVBoxLayout;
class ResponsavelClienteWidget;
class TelefonesClienteWidget;
class UrlOpener;

// The screen on which the seller creates a client (no client given) or edits one: loads the
// client with its lists, checks typed CPF and CNPJ against the other clients on this device, fills
// a company's data from the public registry, captures the position into the notes and opens it on
// a map. Works on the local database only.
class ClientFormPage : public QWidget {
    Q_OBJECT
public:
    struct Dependencias {
        DatabaseHelper *database = nullptr; // the process's one by default
        std::optional<Loja> loja;           // the selected store; its code is the branch
        QString cnpjBaseUrl;                // the installation's registry address by default
        std::chrono::milliseconds cnpjTempoLimite{10000};
        QString mapaBaseUrl; // the installation's map host by default
        UrlOpener *urlOpener = nullptr;
        PositionProvider *posicao = nullptr;
        EnderecoCardWidget::Dependencias enderecos;
        int debounceMs = 450;
        int pausaCargaMs = 100;
    };

    ClientFormPage(const std::optional<Cliente> &cliente, const Dependencias &dependencias,
                   QWidget *parent = nullptr);
    ~ClientFormPage() override;

    const ClienteFormDados &dados() const { return dados_; }
    qint64 codFilial() const { return codFilial_; }
    bool carregando() const { return carregando_; }
    bool documentoDuplicadoLocalBloqueiaSalvar() const {
        return clienteDuplicadoCnpj_.has_value() || clienteDuplicadoCpf_.has_value();
    }
    std::optional<Cliente> clienteDuplicadoCnpj() const { return clienteDuplicadoCnpj_; }
    std::optional<Cliente> clienteDuplicadoCpf() const { return clienteDuplicadoCpf_; }

    // Called by the notes section.
    void capturarGeolocalizacao();
    void abrirNoGoogleMaps(double latitude, double longitude);

signals:
    // The page is done (saved, or left with the back action); the opener closes it.
    void fechar();
    void carregamentoConcluido();
    void buscaCnpjConcluida();
    void duplicadoVerificado();
    // A position capture has ended (read or failed).
    void geolocalizacaoConcluida();

private:
    void buildFrame();
    QWidget *buildDadosCliente();
    QWidget *buildPagamentos();
    void carregarDados();
    void concluirCarga();
    void preencherWidgets();
    void onCnpjChanged();
    void onCpfChanged();
    void checarDuplicadoLocalCnpj();
    void checarDuplicadoLocalCpf();
    void buscarCnpj();
    void cnpjRespondido(const CnpjServiceResult &resultado);
    void tipoPessoaEscolhido(const QString &tipo);
    void atualizarAvisos();
    void atualizarBotoesSalvar();
    void salvar();
    bool validarFormulario();
    ClienteFormDados dadosDoFormulario() const;
    std::optional<qint64> idCliente() const;

    std::optional<Cliente> cliente_;
    Dependencias dependencias_;
    DatabaseHelper &database_;
    qint64 codFilial_;
    ClienteFormDados dados_;
    bool carregando_ = false;
    bool carregandoDados_ = false;
    bool salvando_ = false;
    bool buscandoCnpj_ = false;
    std::optional<QString> avisoInscricaoEstadual_;
    std::optional<Cliente> clienteDuplicadoCnpj_;
    std::optional<Cliente> clienteDuplicadoCpf_;

    AppBar *appBar_ = nullptr;
    QToolButton *salvarTopo_ = nullptr;
    BusyIndicator *salvarTopoBusy_ = nullptr;
    QTabBar *abas_ = nullptr;
    QStackedWidget *corpo_ = nullptr; // the loading view or the tabs
    QStackedWidget *paginasAbas_ = nullptr;
    QWidget *carregandoView_ = nullptr;
    QWidget *formulario_ = nullptr;
    QVBoxLayout *colunaDados_ = nullptr;
    ClienteSituacaoCard *situacao_ = nullptr;
    ClienteDadosBasicosWidget *basicos_ = nullptr;
    TelefonesClienteWidget *telefones_ = nullptr;
    EmailsClienteWidget *emails_ = nullptr;
    EnderecosClienteWidget *enderecos_ = nullptr;
    ClienteRegimeTributarioWidget *regime_ = nullptr;
    QTextDocument *notas_ = nullptr;
    ClienteObservacoesWidget *observacoes_ = nullptr;
    HorarioAtendimentoWidget *horario_ = nullptr;
    QWidget *pagamentos_ = nullptr;
    ResponsavelClienteWidget *responsavel_ = nullptr;
    QPushButton *salvarFim_ = nullptr;
    QTimer *debounceCnpj_ = nullptr;
    QTimer *debounceCpf_ = nullptr;
};
