#pragma once

#include "models/Cidade.h"
#include "models/EnderecoCliente.h"
#include "models/TipoEndereco.h"
#include "modules/client/models/CepData.h"
#include "modules/client/widgets/ContatoCard.h"

#include <QHash>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

class BusyIndicator;
class DatabaseHelper;
class QAction;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStringListModel;
class QTimer;
class QToolButton;
class UfService;

// The editor of one client address in the addresses section: its type, the default mark, the
// street fields, a postal-code lookup, and a city taken only from the synchronised cities (by the
// search sheet, the lookup, or a typed name that names one). The state (UF) always comes from the
// chosen city. Writes nothing: it reports the edited address to the section when a city is chosen
// or rejected, when the lookup ends and when the type changes; the section collects the other
// field edits at save time through getEnderecoAtualizado().
class EnderecoCardWidget : public ContatoCard {
    Q_OBJECT
public:
    struct Dependencias {
        DatabaseHelper *database = nullptr; // the process's one by default
        UfService *ufService = nullptr;     // the process's one by default
        QString cepBaseUrl;                 // the installation's lookup address by default
        std::chrono::milliseconds cepTempoLimite{10000};
    };
    // Pauses of the card: suggestions after typing, and the check after the city field loses focus.
    struct Tempos {
        int sugestoesMs = 300;
        int validacaoMs = 100;
    };

    explicit EnderecoCardWidget(QWidget *parent = nullptr);
    EnderecoCardWidget(const Dependencias &dependencias, QWidget *parent = nullptr);

    // The section's input: the address edited, the loaded types (maybe none), whether the remove
    // button shows, whether the type selector shows (not on the first card), and the ids of default
    // types other addresses hold. A first call fills the card; later calls refill the fields only
    // when the address's own fields changed, so typing survives the section's rebuilds.
    void setDados(const EnderecoCliente &endereco, const QList<TipoEndereco> &tipos, bool podeRemover,
                  bool mostrarTipo, const QSet<qint64> &tiposBloqueados);

    // The input address with the fields as they stand on the card.
    EnderecoCliente getEnderecoAtualizado() const;
    // The stored city may stay (without a city of the table) while its text is left as it was.
    bool podePreservarCidadeOriginal() const;

    std::optional<Cidade> cidadeSelecionada() const { return cidadeSelecionada_; }
    std::optional<TipoEndereco> tipoSelecionado() const { return tipoSelecionado_; }
    const QHash<qint64, QString> &ufsPorIdUf() const { return ufsPorIdUf_; }
    bool buscandoCep() const { return buscandoCep_; }
    void setTempos(const Tempos &tempos);

    std::function<void(const EnderecoCliente &)> onChanged;

    // The state of an IBGE city code, from the shared state table.
    static std::optional<QString> ufPorIbgeEndereco(const std::optional<QString> &ibge);

signals:
    // A postal-code lookup has ended (found or not); tests wait for it.
    void buscaCepConcluida();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void refreshLook() override;

private:
    void buildHeader();
    void buildFields();
    void carregarDados();
    void resolverCidadeInicial();
    std::optional<QString> resolverUfDaCidade(const Cidade &cidade);
    void atualizarTipoSelecionado();
    void preencherSeletorDeTipos();
    void tipoEscolhido(int index);
    void buscarCep();
    void cepRespondido(const std::optional<CepData> &data);
    void selecionarCidadePorCep(const CepData &data);
    void abrirBuscaCidade();
    void selecionarCidade(const Cidade &cidade);
    void cidadeEditada(const QString &texto);
    void buscarCidades();
    void mostrarSugestoes();
    void sugestaoEscolhida(int linha);
    void validarCidadeDigitada();
    std::optional<QString> buscarUfPorIdUf(qint64 idUf);
    void carregarUfsParaCidades(const QList<Cidade> &cidades);
    void limparCidade();
    void reportar();
    void avisar(const QString &texto, int durationMs);
    bool algoAcimaDoCard() const;

    DatabaseHelper &database_;
    UfService &ufService_;
    QString cepBaseUrl_;
    std::chrono::milliseconds cepTempoLimite_;
    Tempos tempos_;

    EnderecoCliente endereco_;
    QList<TipoEndereco> tiposEndereco_;
    bool podeRemover_ = false;
    bool mostrarTipo_ = false;
    QSet<qint64> tiposBloqueados_;
    bool carregado_ = false;

    std::optional<Cidade> cidadeSelecionada_;
    std::optional<TipoEndereco> tipoSelecionado_;
    QHash<qint64, QString> ufsPorIdUf_;
    QList<Cidade> cidades_;   // the latest suggestion search
    QList<Cidade> ofertadas_; // the suggestions on show, by row
    bool buscandoCep_ = false;
    std::optional<QString> ultimaCidadeAvisada_;

    QLabel *padraoLabel_ = nullptr;
    QWidget *tipoBox_ = nullptr;
    QComboBox *tipo_ = nullptr;
    QLabel *tiposIndisponiveis_ = nullptr;
    QLineEdit *cep_ = nullptr;
    QToolButton *buscarCep_ = nullptr;
    BusyIndicator *cepBusy_ = nullptr;
    QLineEdit *logradouro_ = nullptr;
    QLineEdit *numero_ = nullptr;
    QLineEdit *complemento_ = nullptr;
    QLineEdit *bairro_ = nullptr;
    QLineEdit *cidade_ = nullptr;
    QAction *cidadeIcon_ = nullptr;
    QAction *cidadeCheck_ = nullptr;
    QAction *buscarCidade_ = nullptr;
    QLineEdit *uf_ = nullptr;
    QPlainTextEdit *pontoReferencia_ = nullptr;
    QTimer *debounce_ = nullptr;
    QCompleter *sugestoes_ = nullptr;
    QStringListModel *sugestoesModel_ = nullptr;
};
