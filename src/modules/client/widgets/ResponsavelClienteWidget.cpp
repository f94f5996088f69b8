/*
 * Edits the responsible person's data in a form tab and completes the address from a postal-code
 * lookup or a chosen city. The lookup runs on a worker thread and its answer returns to the widget
 * through cepRespondido, which fills fields and tries to match a local city. Typing in the city
 * field instead fills sugestoes_, whose order the visible list mirrors row by row. Both routes
 * meet in aplicarCidade, which sets the city, its IBGE code and its country code together.
 * setDados loads the values, dados() collects them, and the save button only emits a signal.
 */
#include "modules/client/widgets/ResponsavelClienteWidget.h"

#include "database/DatabaseHelper.h"
#include "modules/client/services/CepService.h"
#include "modules/client/services/UfService.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;

namespace {

constexpr int kMensagemMs = 2000;
// Limits the matches kept from one city search, and so the rows built on each keystroke.
constexpr int kMaxSugestoes = 25;
constexpr int kAlturaSalvar = 50;
constexpr int kAlturaMaxSugestoes = 200;

// Pairs the label shown, which is translated, with the value stored, which is not. The stored
// value goes into the combo's item data, so the language of the interface does not affect what
// dados() returns.
struct EstadoCivil {
    const char *rotulo;
    const char *valor;
};
// QT_TRANSLATE_NOOP only marks the labels for extraction; the constructor translates them with
// tr(). The context given here has to stay equal to the class name, or tr() would not find the
// translations.
const EstadoCivil kEstadosCivis[] = {
    {QT_TRANSLATE_NOOP("ResponsavelClienteWidget", "Solteiro(a)"), "SOLTEIRO(A)"},
    {QT_TRANSLATE_NOOP("ResponsavelClienteWidget", "Casado(a)"), "CASADO(A)"},
    {QT_TRANSLATE_NOOP("ResponsavelClienteWidget", "Divorciado(a)"), "DIVORCIADO(A)"},
    {QT_TRANSLATE_NOOP("ResponsavelClienteWidget", "Viúvo(a)"), "VIÚVO(A)"},
    {QT_TRANSLATE_NOOP("ResponsavelClienteWidget", "União Estável"), "UNIÃO ESTÁVEL"},
};

// Keeps only the ASCII digits 0 to 9, up to the first maximo of them: "12.345-678" gives
// "12345678". Digits of other scripts are dropped, which QChar::isDigit would accept.
QString soDigitos(const QString &texto, int maximo = 1000) {
    QString result;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && result.size() < maximo)
            result.append(c);
    return result;
}

// Filters after each edit rather than with a length limit, so a pasted "12345-678" keeps all eight
// digits instead of losing the last one to the dash. textEdited fires for user edits only, so the
// setText here does not call the handler again; for the same reason, text loaded by setDados is
// not filtered.
void somenteDigitos(QLineEdit *edit, int maximo) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, maximo](const QString &texto) {
        const QString digitos = soDigitos(texto, maximo);
        if (digitos != texto)
            edit->setText(digitos);
    });
}

// Stacks a caption, the editor and an optional hint in one box. Adding the editor to the layout
// makes the box its new parent, so the parent it was created with no longer owns it directly.
QWidget *campo(const QString &rotulo, QWidget *editor, QWidget *parent, const QString &ajuda = {}) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceXs);
    auto *label = new QLabel(rotulo, box);
    label->setProperty("role", "sectionTitle");
    layout->addWidget(label);
    layout->addWidget(editor);
    if (!ajuda.isEmpty()) {
        auto *help = new QLabel(ajuda, box);
        help->setProperty("role", "hint");
        help->setWordWrap(true);
        layout->addWidget(help);
    }
    return box;
}

// Turns a missing value into an empty string, so callers can treat missing and empty alike with
// one isEmpty() test.
QString texto(const std::optional<QString> &valor) {
    return valor.value_or(QString());
}

} // namespace

// The database and state service are held as references, to the given objects or else to the
// shared instances, so whatever is passed in must outlive this widget. The member pointers are
// created here, before the body connects and lays them out.
ResponsavelClienteWidget::ResponsavelClienteWidget(const Dependencias &dependencias, QWidget *parent)
    : QWidget(parent)
    , database_(dependencias.database ? *dependencias.database : DatabaseHelper::instance())
    , ufService_(dependencias.ufService ? *dependencias.ufService : UfService::instance())
    , cepBaseUrl_(dependencias.cepBaseUrl.isEmpty() ? CepService::baseUrlPadrao() : dependencias.cepBaseUrl)
    , cepTempoLimite_(dependencias.cepTempoLimite)
    , nome_(new QLineEdit(this))
    , estadoCivilCombo_(new QComboBox(this))
    , rg_(new QLineEdit(this))
    , cpf_(new QLineEdit(this))
    , cep_(new QLineEdit(this))
    , buscarCep_(new QToolButton(this))
    , cepBusy_(new BusyIndicator(this, 20))
    , endereco_(new QLineEdit(this))
    , numero_(new QLineEdit(this))
    , bairro_(new QLineEdit(this))
    , cidadeBusca_(new QLineEdit(this))
    , sugestoesLista_(new QListWidget(this))
    , uf_(new QLineEdit(this))
    , ibge_(new QLineEdit(this))
    , codPais_(new QLineEdit(this))
    , salvar_(new QPushButton(tr("Salvar Cliente"), this))
    , salvarBusy_(new BusyIndicator(this, 20)) {
    setObjectName(QStringLiteral("responsavelClienteWidget"));
    const QColor acento = AppTheme::current().colors.accent;
    nome_->setObjectName(QStringLiteral("responsavelNomeEdit"));
    estadoCivilCombo_->setObjectName(QStringLiteral("estadoCivilCombo"));
    // Carries an empty value, so choosing it clears the stored status.
    estadoCivilCombo_->addItem(tr("Selecione..."), QString());
    for (const EstadoCivil &e : kEstadosCivis)
        estadoCivilCombo_->addItem(tr(e.rotulo), QString::fromUtf8(e.valor));
    // activated fires only for a choice by the user, not for setCurrentIndex. That keeps
    // estadoCivil_ intact when setDados loads a status that the list does not contain.
    connect(estadoCivilCombo_, &QComboBox::activated, this,
            [this](int index) { estadoCivil_ = estadoCivilCombo_->itemData(index).toString(); });
    rg_->setObjectName(QStringLiteral("responsavelRgEdit"));
    cpf_->setObjectName(QStringLiteral("responsavelCpfEdit"));
    cpf_->setInputMethodHints(Qt::ImhDigitsOnly);
    somenteDigitos(cpf_, 11);
    cep_->setObjectName(QStringLiteral("responsavelCepEdit"));
    cep_->setInputMethodHints(Qt::ImhDigitsOnly);
    somenteDigitos(cep_, 8);
    buscarCep_->setObjectName(QStringLiteral("buscarCepRespButton"));
    buscarCep_->setToolTip(tr("Buscar CEP"));
    buscarCep_->setAutoRaise(true);
    buscarCep_->setIcon(PaintedIcons::search(acento));
    connect(buscarCep_, &QToolButton::clicked, this, &ResponsavelClienteWidget::buscarCepResp);
    cepBusy_->setObjectName(QStringLiteral("responsavelCepBusy"));
    cepBusy_->hide();
    endereco_->setObjectName(QStringLiteral("responsavelEnderecoEdit"));
    numero_->setObjectName(QStringLiteral("responsavelNumeroEdit"));
    bairro_->setObjectName(QStringLiteral("responsavelBairroEdit"));
    cidadeBusca_->setObjectName(QStringLiteral("responsavelCidadeEdit"));
    cidadeBusca_->setPlaceholderText(tr("Digite para buscar..."));
    cidadeBusca_->addAction(PaintedIcons::search(AppTheme::current().colors.textSecondary),
                            QLineEdit::LeadingPosition);
    // textEdited ignores setText, so writing a chosen city's name into this field does not start a
    // new search.
    connect(cidadeBusca_, &QLineEdit::textEdited, this, &ResponsavelClienteWidget::buscarCidades);
    // Return takes the first suggestion. The visibility test matters because escolherCidade hides
    // the list without emptying sugestoes_; without it, a second Return would choose the old first
    // entry again.
    connect(cidadeBusca_, &QLineEdit::returnPressed, this, [this] {
        if (!sugestoes_.isEmpty() && sugestoesLista_->isVisible())
            escolherCidade(sugestoes_.first());
    });
    sugestoesLista_->setObjectName(QStringLiteral("responsavelCidadesSugestoes"));
    sugestoesLista_->hide();
    // The row number is used as an index into sugestoes_, which works because mostrarSugestoes
    // adds one row per suggestion in the same order. Sorting or filtering the list widget alone
    // would choose the wrong city.
    connect(sugestoesLista_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int linha = sugestoesLista_->row(item);
        if (linha >= 0 && linha < sugestoes_.size())
            escolherCidade(sugestoes_[linha]);
    });
    // The state, IBGE code and country code are read-only because they follow from the chosen city
    // or the postal-code answer.
    uf_->setObjectName(QStringLiteral("responsavelUfEdit"));
    uf_->setReadOnly(true);
    uf_->setMaxLength(2);
    ibge_->setObjectName(QStringLiteral("responsavelIbgeEdit"));
    ibge_->setReadOnly(true);
    codPais_->setObjectName(QStringLiteral("responsavelCodPaisEdit"));
    codPais_->setReadOnly(true);
    salvar_->setObjectName(QStringLiteral("salvarClienteButton"));
    salvar_->setFixedHeight(kAlturaSalvar);
    connect(salvar_, &QPushButton::clicked, this, &ResponsavelClienteWidget::salvarClicado);
    salvarBusy_->hide();

    auto *titulo = new QWidget(this);
    auto *tituloLayout = new QHBoxLayout(titulo);
    tituloLayout->setContentsMargins(0, 0, 0, 0);
    auto *icone = new QLabel(titulo);
    icone->setPixmap(PaintedIcons::person(acento).pixmap(kIconSize, kIconSize));
    auto *tituloTexto = new QLabel(tr("Dados do Responsável/Comprador"), titulo);
    tituloTexto->setProperty("role", "cardTitle");
    tituloLayout->addWidget(icone);
    tituloLayout->addWidget(tituloTexto, 1);

    auto *cepLinha = new QWidget(this);
    auto *cepLayout = new QHBoxLayout(cepLinha);
    cepLayout->setContentsMargins(0, 0, 0, 0);
    cepLayout->addWidget(cep_, 1);
    cepLayout->addWidget(buscarCep_);
    cepLayout->addWidget(cepBusy_);

    auto *grade = new QGridLayout;
    grade->setHorizontalSpacing(kSpaceM);
    grade->setVerticalSpacing(kSpaceS);
    grade->addWidget(campo(tr("Número"), numero_, this), 0, 0);
    grade->addWidget(campo(tr("Bairro"), bairro_, this), 0, 1);
    // Field and suggestions share one grid cell without spacing, so the list opens directly under
    // the field. The top alignment keeps the neighbouring state field in place while the list
    // grows.
    auto *cidadeBox = new QWidget(this);
    auto *cidadeLayout = new QVBoxLayout(cidadeBox);
    cidadeLayout->setContentsMargins(0, 0, 0, 0);
    cidadeLayout->setSpacing(0);
    cidadeLayout->addWidget(campo(tr("Cidade"), cidadeBusca_, cidadeBox));
    cidadeLayout->addWidget(sugestoesLista_);
    grade->addWidget(cidadeBox, 1, 0, Qt::AlignTop);
    grade->addWidget(campo(tr("UF"), uf_, this, tr("Preenchido automaticamente ao selecionar a cidade")), 1,
                     1, Qt::AlignTop);
    grade->addWidget(campo(tr("IBGE"), ibge_, this), 2, 0);
    grade->addWidget(campo(tr("Código País"), codPais_, this), 2, 1);
    grade->setColumnStretch(0, 3);
    grade->setColumnStretch(1, 2);

    auto *salvarLinha = new QHBoxLayout;
    salvarLinha->addWidget(salvar_, 1);
    salvarLinha->addWidget(salvarBusy_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    layout->setSpacing(kSpaceM);
    layout->addWidget(titulo);
    layout->addWidget(campo(tr("Nome"), nome_, this));
    layout->addWidget(campo(tr("Estado Civil"), estadoCivilCombo_, this));
    layout->addWidget(campo(tr("RG"), rg_, this));
    layout->addWidget(campo(tr("CPF"), cpf_, this));
    layout->addWidget(campo(tr("CEP"), cepLinha, this));
    layout->addWidget(campo(tr("Endereço"), endereco_, this));
    layout->addLayout(grade);
    layout->addLayout(salvarLinha);
    layout->addStretch();
}

// The city arrives twice: as the stored name in dados, kept in cidadeValor_, and as the matching
// local record, if there is one. Without a record the search field is empty, yet dados() still
// returns the stored name.
void ResponsavelClienteWidget::setDados(const ClienteFormDados::ResponsavelForm &dados,
                                        const std::optional<Cidade> &cidade) {
    nome_->setText(dados.nome);
    estadoCivil_ = dados.estadoCivil;
    // An unknown stored status shows no entry and stays until a choice replaces it.
    estadoCivilCombo_->setCurrentIndex(estadoCivilCombo_->findData(dados.estadoCivil));
    rg_->setText(dados.rg);
    cpf_->setText(dados.cpf);
    cep_->setText(dados.cep);
    endereco_->setText(dados.endereco);
    numero_->setText(dados.numero);
    bairro_->setText(dados.bairro);
    cidadeValor_ = dados.cidade;
    cidadeBusca_->setText(cidade ? cidade->descCidade : QString());
    uf_->setText(dados.uf);
    ibge_->setText(dados.ibge);
    codPais_->setText(dados.codPais);
    cidade_ = cidade;
}

// The values are matched to the form's fields by position and are all strings, so the compiler
// would not notice two of them swapped; keep this order in step with ResponsavelForm. The city
// comes from cidadeValor_, since the search field may show a text with the state appended or an
// unfinished search.
ClienteFormDados::ResponsavelForm ResponsavelClienteWidget::dados() const {
    return {nome_->text(), estadoCivil_, rg_->text(),  cpf_->text(),    endereco_->text(), bairro_->text(),
            cidadeValor_,  uf_->text(),  cep_->text(), numero_->text(), ibge_->text(),     codPais_->text()};
}

// The two flags are independent: the button can be disabled while nothing is being saved. During a
// save its label is blank and the indicator beside it is shown.
void ResponsavelClienteWidget::setSalvando(bool salvando, bool habilitado) {
    salvar_->setEnabled(habilitado);
    salvar_->setText(salvando ? QString() : tr("Salvar Cliente"));
    salvarBusy_->setVisible(salvando);
}

// ---- Postal code

void ResponsavelClienteWidget::buscarCepResp() {
    // The text is reduced to digits again because a loaded code may contain a dash. Anything but
    // eight digits, or a lookup already running, ends here without a message or the
    // buscaCepConcluida signal.
    const QString digitos = soDigitos(cep_->text());
    if (digitos.size() != 8 || buscandoCep_)
        return;
    buscandoCep_ = true;
    buscarCep_->hide();
    cepBusy_->show();
    auto *watcher = new QFutureWatcher<std::optional<CepData>>(this);
    // Connected before setFuture, so even an answer that is ready at once is not missed.
    // deleteLater only takes effect back in the event loop, so result() can still be read on the
    // next line.
    connect(watcher, &QFutureWatcher<std::optional<CepData>>::finished, this, [this, watcher] {
        watcher->deleteLater();
        cepRespondido(watcher->result());
    });
    // The watcher belongs to this tab: an answer after the form closed goes nowhere.
    watcher->setFuture(QtConcurrent::run([digitos, base = cepBaseUrl_, limite = cepTempoLimite_] {
        return CepService::buscarPorCep(digitos, base, limite);
    }));
}

// Handles the answer in the widget's thread. The steps after the try block run for a found code,
// an unknown one and a caught exception alike; without them buscandoCep_ would stay set and block
// further lookups.
void ResponsavelClienteWidget::cepRespondido(const std::optional<CepData> &resultado) {
    try {
        if (!resultado) {
            MessageBar::warning(this, tr("CEP não encontrado"), kMensagemMs);
        } else {
            // Writes only into an empty field, so a street the user has typed survives the lookup.
            // The city and state set this way matter mainly when no local city matches, because
            // selecionarCidadePorCep replaces them when one does.
            const auto preencher = [](QLineEdit *edit, const std::optional<QString> &valor) {
                if (valor && edit->text().isEmpty())
                    edit->setText(*valor);
            };
            preencher(endereco_, resultado->logradouro);
            preencher(bairro_, resultado->bairro);
            if (resultado->localidade && cidadeValor_.isEmpty())
                cidadeValor_ = *resultado->localidade;
            preencher(uf_, resultado->uf);
            selecionarCidadePorCep(*resultado);
            MessageBar::success(this, tr("Endereço do responsável carregado com sucesso!"), kMensagemMs);
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "Erro na busca de CEP do responsável:" << e.what();
    }
    buscandoCep_ = false;
    cepBusy_->hide();
    buscarCep_->show();
    emit buscaCepConcluida();
}

// Looks for a local city in three steps: by IBGE code, then by equal name ignoring case and outer
// spaces, then the first result of the name search. The code goes first because it identifies one
// city, while cities in different states can share a name. With no match, the fields keep what
// cepRespondido put there.
void ResponsavelClienteWidget::selecionarCidadePorCep(const CepData &resultado) {
    try {
        std::optional<Cidade> cidade;
        if (!texto(resultado.ibge).isEmpty())
            cidade = database_.getCidadeByIbge(*resultado.ibge);
        const QString localidade = texto(resultado.localidade).trimmed();
        if (!cidade && !localidade.isEmpty()) {
            const QList<Cidade> cidades = database_.getAllCidades(localidade);
            for (const Cidade &c : cidades)
                if (c.descCidade.trimmed().toLower() == localidade.toLower()) {
                    cidade = c;
                    break;
                }
            if (!cidade && !cidades.isEmpty())
                cidade = cidades.first();
        }
        if (!cidade) {
            qInfo().noquote() << "Cidade do CEP não encontrada nas cidades locais:" << localidade;
            return;
        }
        aplicarCidade(*cidade);
        cidadeBusca_->setText(cidade->descCidade);
        // The state in the answer takes precedence; the city's state id is looked up only when the
        // answer has none.
        if (!texto(resultado.uf).isEmpty())
            uf_->setText(resultado.uf->toUpper());
        else if (cidade->idUf)
            buscarUfPorIdUf(*cidade->idUf);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Erro ao escolher a cidade do CEP:" << e.what();
    }
}

// ---- City search

void ResponsavelClienteWidget::buscarCidades(const QString &digitado) {
    // Runs on each edit. Fewer than two characters, or a failed query, leave sugestoes_ empty,
    // which hides the list. Typing alone does not change cidade_ or cidadeValor_; the previous
    // city stays until another is chosen or loaded.
    sugestoes_.clear();
    if (digitado.size() >= 2) {
        QList<Cidade> cidades;
        try {
            cidades = database_.getAllCidades(digitado);
        } catch (const std::exception &e) {
            qWarning().noquote() << "Erro ao buscar cidades:" << e.what();
        }
        const QString procurado = digitado.toLower();
        // Database results are filtered again by the typed text and cut off at kMaxSugestoes. The
        // comparison ignores case but not accents: "são" matches "São Paulo", "sao" does not.
        for (const Cidade &c : cidades) {
            if (sugestoes_.size() == kMaxSugestoes)
                break;
            if (c.descCidade.toLower().contains(procurado))
                sugestoes_.append(c);
        }
    }
    // The rows have to exist before the states are loaded, because carregarUfsParaCidades rewrites
    // the text of existing rows.
    mostrarSugestoes();
    carregarUfsParaCidades();
}

// Rebuilds the rows and fits the list's height to them. With rows of 20 pixels and a frame of 1,
// three cities give 62 pixels; 25 would give 502, so the height stops at 200 and the list scrolls.
void ResponsavelClienteWidget::mostrarSugestoes() {
    sugestoesLista_->clear();
    for (const Cidade &c : sugestoes_)
        sugestoesLista_->addItem(textoSugestao(c));
    sugestoesLista_->setVisible(!sugestoes_.isEmpty());
    if (!sugestoes_.isEmpty())
        sugestoesLista_->setFixedHeight(
            std::min(kAlturaMaxSugestoes, sugestoesLista_->sizeHintForRow(0) * int(sugestoes_.size()) +
                                              2 * sugestoesLista_->frameWidth()));
}

// Asks for the missing states in one call, with each id once however many cities share it. Answers
// stay in ufs_ for later searches; an id without an answer is not recorded and is asked for again
// next time.
void ResponsavelClienteWidget::carregarUfsParaCidades() {
    QSet<qint64> faltando;
    for (const Cidade &c : sugestoes_)
        if (c.idUf && !ufs_.contains(*c.idUf))
            faltando.insert(*c.idUf);
    if (faltando.isEmpty())
        return;
    try {
        const QHash<qint64, QString> achadas = ufService_.carregarUfsParaIdUfs(faltando);
        for (auto it = achadas.begin(); it != achadas.end(); ++it)
            ufs_.insert(it.key(), it.value());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Erro ao carregar UFs:" << e.what();
    }
    if (!ufs_.isEmpty())
        for (int i = 0; i < sugestoes_.size() && i < sugestoesLista_->count(); ++i)
            sugestoesLista_->item(i)->setText(textoSugestao(sugestoes_[i]));
}

// Gives "City - UF" once the state is cached and the plain name until then.
QString ResponsavelClienteWidget::textoSugestao(const Cidade &cidade) const {
    if (cidade.idUf && ufs_.contains(*cidade.idUf))
        return cidade.descCidade + QStringLiteral(" - ") + ufs_.value(*cidade.idUf);
    return cidade.descCidade;
}

// Applies a suggestion the user picked. Besides the city data it updates the search text, closes
// the list and looks up the state, which aplicarCidade leaves to its callers.
void ResponsavelClienteWidget::escolherCidade(const Cidade &cidade) {
    aplicarCidade(cidade);
    cidadeBusca_->setText(textoSugestao(cidade));
    sugestoesLista_->hide();
    if (cidade.idUf)
        buscarUfPorIdUf(*cidade.idUf);
}

// A city without an IBGE code or country id clears that field, so the codes of the previous city
// do not remain beside the new name.
void ResponsavelClienteWidget::aplicarCidade(const Cidade &cidade) {
    cidade_ = cidade;
    cidadeValor_ = cidade.descCidade;
    ibge_->setText(texto(cidade.ibge));
    codPais_->setText(cidade.idPais ? QString::number(*cidade.idPais) : QString());
}

// When the state is not found or the lookup throws, uf_ keeps its current text.
void ResponsavelClienteWidget::buscarUfPorIdUf(qint64 idUf) {
    try {
        if (const std::optional<QString> uf = ufService_.buscarUfPorIdUf(idUf))
            uf_->setText(uf->toUpper());
    } catch (const std::exception &e) {
        qWarning().noquote() << "Erro ao buscar UF:" << e.what();
    }
}
