/*
 * Edits one client address: takes an entry from the section, helps to fill it by postal code and
 * city search, and hands changed copies back through onChanged. endereco_ stays the entry as last
 * handed in, the fields hold the edits, and getEnderecoAtualizado() merges the two. A city is both
 * text in the field and a record in cidadeSelecionada_, which the sheet, the suggestions, the
 * typed name and the postal code set together. UFs found on the way are cached in ufsPorIdUf_. The
 * postal-code request runs on a pool thread; the city searches run in the caller's.
 */
#include "modules/client/widgets/EnderecoCardWidget.h"

#include "database/DatabaseHelper.h"
#include "modules/client/services/CepService.h"
#include "modules/client/services/EstadosIbge.h"
#include "modules/client/services/UfService.h"
#include "modules/client/widgets/CidadeSearchSheet.h"
#include "modules/client/widgets/ClienteFormStyle.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "utils/SomenteDigitos.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDebug>
#include <QEvent>
#include <QFocusEvent>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;
using ClienteFormStyle::Tom;

namespace {

constexpr int kCepDigitos = 8;
constexpr int kAlturaSugestoes = 200;
constexpr int kAvisoMs = 4000;
constexpr int kAvisoCidadeDigitadaMs = 3000;

// Turns blank text into none, so a field holding spaces counts as missing: "  " gives no value and
// " 12 " gives "12".
std::optional<QString> textoOuNada(const QString &texto) {
    const QString trimmed = texto.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// None and blanks both become an empty string, so callers need a single isEmpty() test.
QString trimmed(const std::optional<QString> &texto) {
    return texto.value_or(QString()).trimmed();
}

QLabel *rotulo(const QString &texto, QWidget *parent) {
    auto *label = new QLabel(texto, parent);
    label->setProperty("role", "sectionTitle");
    return label;
}

QLabel *ajuda(const QString &texto, QWidget *parent) {
    auto *label = new QLabel(texto, parent);
    label->setProperty("role", "hint");
    label->setWordWrap(true);
    return label;
}

// A label over its field, with an optional help line under it.
QWidget *campo(const QString &label, QWidget *field, const QString &help, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceXs);
    layout->addWidget(rotulo(label, box));
    // The layout moves the field from its first parent to box, so the field is hidden and deleted
    // together with its label.
    layout->addWidget(field);
    if (!help.isEmpty())
        layout->addWidget(ajuda(help, box));
    return box;
}

// Compares just the values that carregarDados() writes to the fields. A change of type, default
// flag or IBGE code alone counts as the same, so setDados() then leaves the text being typed
// alone.
bool mesmosCampos(const EnderecoCliente &a, const EnderecoCliente &b) {
    return a.endereco == b.endereco && a.numero == b.numero && a.complemento == b.complemento &&
           a.bairro == b.bairro && a.cidade == b.cidade && a.uf == b.uf && a.cep == b.cep &&
           a.pontoReferencia == b.pontoReferencia;
}

} // namespace

EnderecoCardWidget::EnderecoCardWidget(QWidget *parent)
    : EnderecoCardWidget(Dependencias{}, parent) {}

// A dependency left unset falls back to the shared instance or the default base URL; the time
// limit is taken as given.
EnderecoCardWidget::EnderecoCardWidget(const Dependencias &dependencias, QWidget *parent)
    : ContatoCard(Estilo::caixa, QStringLiteral("enderecoTitulo"), tr("Remover endereço"), parent)
    , database_(dependencias.database ? *dependencias.database : DatabaseHelper::instance())
    , ufService_(dependencias.ufService ? *dependencias.ufService : UfService::instance())
    , cepBaseUrl_(dependencias.cepBaseUrl.isEmpty() ? CepService::baseUrlPadrao() : dependencias.cepBaseUrl)
    , cepTempoLimite_(dependencias.cepTempoLimite) {
    setObjectName(QStringLiteral("enderecoCard"));
    // The builders come first: the completer below attaches to cidade_, and refreshLook() at the
    // end touches widgets made by both.
    buildHeader();
    buildFields();

    debounce_ = new QTimer(this);
    // Each keystroke restarts the countdown, so the database is asked once typing has paused for
    // sugestoesMs.
    debounce_->setSingleShot(true);
    debounce_->setInterval(tempos_.sugestoesMs);
    connect(debounce_, &QTimer::timeout, this, &EnderecoCardWidget::buscarCidades);

    sugestoesModel_ = new QStringListModel(this);
    sugestoes_ = new QCompleter(sugestoesModel_, this);
    sugestoes_->setObjectName(QStringLiteral("cidadeSugestoes"));
    // mostrarSugestoes() does the filtering. The completer's own prefix match would drop names
    // that contain the text further on ("paulo" in "São Paulo"), and its rows would no longer line
    // up with ofertadas_.
    sugestoes_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Attached with setWidget() rather than QLineEdit::setCompleter(), so the line edit neither
    // opens the popup nor inserts the row's text. The row may read "São Paulo - SP", while the
    // field must get the city name alone.
    sugestoes_->setWidget(cidade_);
    sugestoes_->popup()->setMaximumHeight(kAlturaSugestoes);
    connect(sugestoes_, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { sugestaoEscolhida(index.row()); });
    refreshLook();
}

void EnderecoCardWidget::buildHeader() {
    cabecalho()->setObjectName(QStringLiteral("enderecoHeader"));
    // The title shows the type's description, which comes from the data; as plain text it cannot
    // be taken for markup.
    titulo()->setTextFormat(Qt::PlainText);
    padraoLabel_ = new QLabel(tr("Endereço Padrão"), cabecalho());
    padraoLabel_->setObjectName(QStringLiteral("enderecoPadraoLabel"));
    montarCabecalho(padraoLabel_);
}

void EnderecoCardWidget::buildFields() {
    tipoBox_ = new QWidget(this);
    tipo_ = new QComboBox(tipoBox_);
    tipo_->setObjectName(QStringLiteral("tipoEnderecoCombo"));
    // activated fires when the user picks an item, not when code changes the index, so refilling
    // the selector reports nothing.
    connect(tipo_, &QComboBox::activated, this, &EnderecoCardWidget::tipoEscolhido);
    auto *tipoLayout = new QVBoxLayout(tipoBox_);
    tipoLayout->setContentsMargins(0, 0, 0, 0);
    tipoLayout->setSpacing(kSpaceXs);
    tipoLayout->addWidget(rotulo(tr("Tipo de Endereço"), tipoBox_));
    tipoLayout->addWidget(tipo_);
    tipoLayout->addWidget(ajuda(tr("Selecione o tipo de endereço"), tipoBox_));
    tiposIndisponiveis_ = new QLabel(
        tr("Tipos de endereço não disponíveis. Faça uma sincronização para carregar os tipos."), this);
    tiposIndisponiveis_->setObjectName(QStringLiteral("tiposEnderecoIndisponiveis"));
    tiposIndisponiveis_->setWordWrap(true);

    cep_ = new QLineEdit(this);
    cep_->setObjectName(QStringLiteral("cepEdit"));
    cep_->setInputMethodHints(Qt::ImhDigitsOnly);
    connect(cep_, &QLineEdit::textEdited, this, [this](const QString &texto) {
        // Digits only, at most eight: a pasted "01001-000" keeps its digits.
        const QString digitos = somenteDigitos(texto).left(kCepDigitos);
        // setText() does not emit textEdited, so this handler is not entered again. It is skipped
        // when nothing was removed, because it would move the cursor to the end.
        if (digitos != texto)
            cep_->setText(digitos);
    });
    connect(cep_, &QLineEdit::returnPressed, this, &EnderecoCardWidget::buscarCep);
    buscarCep_ = new QToolButton(this);
    buscarCep_->setObjectName(QStringLiteral("buscarCepButton"));
    buscarCep_->setToolTip(tr("Buscar CEP"));
    buscarCep_->setAutoRaise(true);
    buscarCep_->setIconSize(QSize(kIconSize, kIconSize));
    buscarCep_->setCursor(Qt::PointingHandCursor);
    connect(buscarCep_, &QToolButton::clicked, this, &EnderecoCardWidget::buscarCep);
    cepBusy_ = new BusyIndicator(this, kIconSize);
    cepBusy_->setObjectName(QStringLiteral("cepBusy"));
    cepBusy_->hide();
    auto *cepRow = new QWidget(this);
    auto *cepLayout = new QHBoxLayout(cepRow);
    cepLayout->setContentsMargins(0, 0, 0, 0);
    cepLayout->setSpacing(kSpaceS);
    cepLayout->addWidget(cep_, 1);
    cepLayout->addWidget(buscarCep_);
    cepLayout->addWidget(cepBusy_);

    // Typing in the street, number, complement, district or reference field reports nothing by
    // itself. The text travels with the next reportar() or when the section calls
    // getEnderecoAtualizado().
    logradouro_ = new QLineEdit(this);
    logradouro_->setObjectName(QStringLiteral("enderecoEdit"));
    numero_ = new QLineEdit(this);
    numero_->setObjectName(QStringLiteral("numeroEdit"));
    complemento_ = new QLineEdit(this);
    complemento_->setObjectName(QStringLiteral("complementoEdit"));
    bairro_ = new QLineEdit(this);
    bairro_->setObjectName(QStringLiteral("bairroEdit"));

    cidade_ = new QLineEdit(this);
    cidade_->setObjectName(QStringLiteral("cidadeEdit"));
    // The actions start without icons; refreshLook() paints them, so they follow the palette.
    cidadeIcon_ = cidade_->addAction(QIcon(), QLineEdit::LeadingPosition);
    cidadeCheck_ = cidade_->addAction(QIcon(), QLineEdit::TrailingPosition);
    cidadeCheck_->setObjectName(QStringLiteral("cidadeCheck"));
    buscarCidade_ = cidade_->addAction(QIcon(), QLineEdit::TrailingPosition);
    buscarCidade_->setObjectName(QStringLiteral("buscarCidadeAction"));
    buscarCidade_->setToolTip(tr("Buscar cidade"));
    connect(buscarCidade_, &QAction::triggered, this, &EnderecoCardWidget::abrirBuscaCidade);
    connect(cidade_, &QLineEdit::textEdited, this, &EnderecoCardWidget::cidadeEditada);
    connect(cidade_, &QLineEdit::returnPressed, this, [this] {
        // With the suggestions open, Enter belongs to the popup and picks a row, so the half-typed
        // name must not be checked then.
        if (!sugestoes_->popup()->isVisible())
            validarCidadeDigitada();
    });
    cidade_->installEventFilter(this);

    uf_ = new QLineEdit(this);
    uf_->setObjectName(QStringLiteral("ufEdit"));
    // The user cannot type here, but setText() still works on a disabled field: the UF comes from
    // the entry, the chosen city or the postal code.
    uf_->setEnabled(false);
    uf_->setMaxLength(2);

    pontoReferencia_ = new QPlainTextEdit(this);
    pontoReferencia_->setObjectName(QStringLiteral("pontoReferenciaEdit"));
    pontoReferencia_->setPlaceholderText(tr("Ex: Próximo ao mercado"));
    pontoReferencia_->setTabChangesFocus(true);
    pontoReferencia_->setFixedHeight(pontoReferencia_->fontMetrics().lineSpacing() * 2 + 2 * kSpaceM + 4);

    auto *numeroRow = new QHBoxLayout;
    numeroRow->setSpacing(kSpaceM);
    numeroRow->addWidget(campo(tr("Número"), numero_, {}, this), 2, Qt::AlignTop);
    numeroRow->addWidget(campo(tr("Complemento"), complemento_, {}, this), 3, Qt::AlignTop);
    auto *cidadeRow = new QHBoxLayout;
    cidadeRow->setSpacing(kSpaceM);
    // Fields line up at the top; the help lines under them differ in length.
    cidadeRow->addWidget(
        campo(tr("Cidade"), cidade_, tr("Toque para pesquisar nas cidades cadastradas"), this), 2,
        Qt::AlignTop);
    cidadeRow->addWidget(campo(tr("UF"), uf_, tr("Preenchido automaticamente ao selecionar a cidade"), this),
                         1, Qt::AlignTop);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(kSpaceL, 0, kSpaceL, kSpaceL);
    body->setSpacing(kSpaceM);
    body->addWidget(recusa());
    body->addWidget(tipoBox_);
    body->addWidget(tiposIndisponiveis_);
    body->addWidget(campo(tr("CEP"), cepRow, {}, this));
    body->addWidget(campo(tr("Endereço"), logradouro_, {}, this));
    body->addLayout(numeroRow);
    body->addWidget(campo(tr("Bairro"), bairro_, {}, this));
    body->addLayout(cidadeRow);
    body->addWidget(campo(tr("Ponto de Referência"), pontoReferencia_, {}, this));

    auto *layout = new QVBoxLayout(this);
    // No margins here, so the tinted header reaches the card's edges; the body layout brings its
    // own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceM);
    layout->addWidget(cabecalho());
    layout->addLayout(body);
    layout->addStretch();
}

void EnderecoCardWidget::setTempos(const Tempos &tempos) {
    tempos_ = tempos;
    // The timer holds its own copy of the interval and has to be told. validacaoMs is read afresh
    // at each loss of focus.
    debounce_->setInterval(tempos.sugestoesMs);
}

std::optional<QString> EnderecoCardWidget::ufPorIbgeEndereco(const std::optional<QString> &ibge) {
    // IBGE municipality codes begin with the two digits of the state, so 3550308 (São Paulo)
    // starts with 35, the state of SP. This gives a UF without asking ufService_.
    return EstadosIbge::ufPorCodigoMunicipio(ibge.value_or(QString()));
}

// ---- Input from the section

void EnderecoCardWidget::setDados(const EnderecoCliente &endereco, const QList<TipoEndereco> &tipos,
                                  bool podeRemover, bool mostrarTipo, const QSet<qint64> &tiposBloqueados) {
    // The old state is read before the members are overwritten, because the choices below compare
    // old with new.
    const bool primeiraVez = !carregado_;
    const EnderecoCliente anterior = endereco_;
    // The types may arrive after the first call. The selection could not be worked out from an
    // empty list, so it is done again then.
    const bool tiposChegaram = tiposEndereco_.isEmpty() && !tipos.isEmpty();
    endereco_ = endereco;
    tiposEndereco_ = tipos;
    podeRemover_ = podeRemover;
    mostrarTipo_ = mostrarTipo;
    tiposBloqueados_ = tiposBloqueados;
    carregado_ = true;
    mostrarRecusa(endereco.sincronizado, endereco.erroEnvio, endereco.erroTipo);

    // Otherwise the selection stands, and a later call with the same type id does not undo it.
    if (primeiraVez || tiposChegaram || anterior.idTipoEnd != endereco.idTipoEnd)
        atualizarTipoSelecionado();
    // Refilling overwrites edits not yet reported, so it is kept for the first entry and for
    // values that really differ.
    if (primeiraVez || !mesmosCampos(anterior, endereco))
        carregarDados();
    // Rebuilt on every call, since the blocked types and mostrarTipo can change while the entry
    // stays the same.
    preencherSeletorDeTipos();
    refreshLook();
}

void EnderecoCardWidget::carregarDados() {
    cep_->setText(endereco_.cep.value_or(QString()));
    logradouro_->setText(endereco_.endereco.value_or(QString()));
    numero_->setText(endereco_.numero.value_or(QString()));
    complemento_->setText(endereco_.complemento.value_or(QString()));
    bairro_->setText(endereco_.bairro.value_or(QString()));
    cidade_->setText(endereco_.cidade.value_or(QString()));
    uf_->setText(endereco_.uf.value_or(QString()));
    pontoReferencia_->setPlainText(endereco_.pontoReferencia.value_or(QString()));
    // Taken over first: an entry that already carries its city record needs no search below.
    cidadeSelecionada_ = endereco_.cidadeSelecionada;
    resolverCidadeInicial();
    refreshLook();
}

// Finds the city record for an entry that has only texts and codes: by IBGE code first, then by
// exact name ignoring case, with the UF telling cities of the same name apart. Nothing is
// reported, so showing an address does not count as an edit. If no record is found the stored
// texts stay in the fields, and podePreservarCidadeOriginal() lets them through to the result.
void EnderecoCardWidget::resolverCidadeInicial() {
    if (cidadeSelecionada_)
        return;
    const QString ibge = trimmed(endereco_.ibge);
    const QString nome = trimmed(endereco_.cidade);
    const QString uf = trimmed(endereco_.uf).toUpper();
    try {
        std::optional<Cidade> encontrada;
        if (!ibge.isEmpty())
            encontrada = database_.getCidadeByIbge(ibge);
        if (!encontrada && !nome.isEmpty()) {
            for (const Cidade &cidade : database_.getAllCidades(nome)) {
                if (cidade.descCidade.trimmed().toLower() != nome.toLower())
                    continue;
                const std::optional<QString> daCidade =
                    uf.isEmpty() ? std::nullopt : resolverUfDaCidade(cidade);
                // A missing UF on either side does not rule a city out. For "Bom Jesus" with UF
                // "PB", a row resolved to "PI" is passed over and the next one, resolved to "PB",
                // is taken.
                if (uf.isEmpty() || !daCidade || *daCidade == uf) {
                    encontrada = cidade;
                    break;
                }
            }
        }
        if (!encontrada)
            return;
        // Worked out before anything is assigned: if it throws, the selection and both fields are
        // still as they were.
        const std::optional<QString> ufDaCidade = resolverUfDaCidade(*encontrada);
        cidadeSelecionada_ = encontrada;
        cidade_->setText(encontrada->descCidade);
        if (ufDaCidade && !ufDaCidade->isEmpty())
            uf_->setText(*ufDaCidade);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ENDEREÇO] Erro ao resolver a cidade do endereço:" << e.what();
    }
}

// Tries the cache, then the service, then the IBGE code. Unlike buscarUfPorIdUf() it writes no
// field and lets exceptions out, so callers need their own catch.
std::optional<QString> EnderecoCardWidget::resolverUfDaCidade(const Cidade &cidade) {
    if (cidade.idUf) {
        const QString cached = ufsPorIdUf_.value(*cidade.idUf);
        if (!cached.isEmpty())
            return cached;
        if (const std::optional<QString> uf = ufService_.buscarUfPorIdUf(*cidade.idUf);
            uf && !uf->isEmpty()) {
            ufsPorIdUf_.insert(*cidade.idUf, uf->toUpper());
            return uf->toUpper();
        }
    }
    return ufPorIbgeEndereco(cidade.ibge);
}

// ---- Address type

void EnderecoCardWidget::atualizarTipoSelecionado() {
    // With no types loaded the previous selection stays; first() at the end also needs a list that
    // is not empty.
    if (tiposEndereco_.isEmpty())
        return;
    auto primeiro = [this](auto &&aceita) -> std::optional<TipoEndereco> {
        for (const TipoEndereco &tipo : tiposEndereco_)
            if (aceita(tipo))
                return tipo;
        return std::nullopt;
    };
    std::optional<TipoEndereco> escolhido;
    if (endereco_.idTipoEnd)
        escolhido = primeiro([this](const TipoEndereco &t) { return t.idTipoEnd == *endereco_.idTipoEnd; });
    if (!escolhido && endereco_.descTipoEndereco) {
        const QString desc = endereco_.descTipoEndereco->toUpper();
        escolhido = primeiro([&desc](const TipoEndereco &t) { return t.descEndereco == desc; });
    }
    // An entry that matches no type falls back to the first one. That affects the selector alone:
    // endereco_ keeps its own type, and the result copies the type from there until the user picks
    // one.
    tipoSelecionado_ = escolhido ? escolhido : tiposEndereco_.first();
}

void EnderecoCardWidget::preencherSeletorDeTipos() {
    // The selector and the notice exclude each other: one of them shows while the type is wanted,
    // neither otherwise.
    tipoBox_->setVisible(mostrarTipo_ && !tiposEndereco_.isEmpty());
    tiposIndisponiveis_->setVisible(mostrarTipo_ && tiposEndereco_.isEmpty());
    const QSignalBlocker block(tipo_);
    tipo_->clear();
    for (int i = 0; i < tiposEndereco_.size(); ++i) {
        const TipoEndereco &tipo = tiposEndereco_[i];
        // Default types other addresses hold are not offered; the card's own stays.
        const bool proprio = endereco_.idTipoEnd && *endereco_.idTipoEnd == tipo.idTipoEnd;
        if (!proprio && tiposBloqueados_.contains(tipo.idTipoEnd))
            continue;
        // Each item carries its position in tiposEndereco_, because skipped types shift the rows.
        // With three types and the second blocked, row 1 carries position 2. tipoEscolhido() reads
        // it back.
        tipo_->addItem(tipo.descEndereco, i);
        if (tipoSelecionado_ && tipoSelecionado_->idTipoEnd == tipo.idTipoEnd &&
            tipoSelecionado_->descEndereco == tipo.descEndereco)
            tipo_->setCurrentIndex(tipo_->count() - 1);
    }
    // A combo box selects the first item added to it on its own; this takes that back when no type
    // is selected.
    if (!tipoSelecionado_)
        tipo_->setCurrentIndex(-1);
}

void EnderecoCardWidget::tipoEscolhido(int index) {
    const QVariant posicao = tipo_->itemData(index);
    if (!posicao.isValid())
        return;
    const TipoEndereco tipo = tiposEndereco_.value(posicao.toInt());
    tipoSelecionado_ = tipo;
    // Only the type changes; the fields keep their edits until the section collects them.
    EnderecoCliente alterado = endereco_;
    alterado.idTipoEnd = tipo.idTipoEnd;
    alterado.descTipoEndereco = tipo.descEndereco;
    // The default flag follows the type: picking a default type makes this the default address,
    // and any other type takes the flag away.
    alterado.padrao = tipo.isPadrao();
    if (onChanged)
        onChanged(alterado);
}

// ---- Postal-code lookup

void EnderecoCardWidget::buscarCep() {
    // Enter in the field and the button both lead here. The flag lets one request run at a time
    // and is cleared in cepRespondido().
    if (buscandoCep_)
        return;
    // Stripped again, because carregarDados() puts the stored value in the field unfiltered:
    // "01001-000" becomes "01001000", which has the eight digits asked for below.
    const QString digitos = somenteDigitos(cep_->text());
    if (digitos.size() != kCepDigitos) {
        MessageBar::warning(this, tr("CEP deve ter 8 dígitos"), kAvisoMs);
        return;
    }
    buscandoCep_ = true;
    refreshLook();
    auto *watcher = new QFutureWatcher<std::optional<CepData>>(this);
    // Connected before the future is set, so an answer that comes at once is not missed. The
    // signal arrives in the card's thread, where widgets may be touched; deleteLater() is used
    // because the watcher is still emitting.
    connect(watcher, &QFutureWatcher<std::optional<CepData>>::finished, this, [this, watcher] {
        watcher->deleteLater();
        cepRespondido(watcher->result());
    });
    // The card may close before the answer: the watcher dies with it and the answer is dropped.
    watcher->setFuture(QtConcurrent::run([digitos, base = cepBaseUrl_, limite = cepTempoLimite_] {
        // The job works on captured copies and never on the card, which may be gone while the
        // request still runs.
        return CepService::buscarPorCep(digitos, base, limite);
    }));
}

// No answer leaves the fields as they were. An answer replaces street, district, city and UF, even
// with blanks where it has no value, and leaves number, complement and reference alone.
void EnderecoCardWidget::cepRespondido(const std::optional<CepData> &data) {
    if (!data) {
        MessageBar::error(this, tr("CEP não encontrado"), kAvisoMs);
    } else {
        try {
            logradouro_->setText(data->logradouro.value_or(QString()));
            bairro_->setText(data->bairro.value_or(QString()));
            cidade_->setText(data->localidade.value_or(QString()));
            uf_->setText(data->uf.value_or(QString()));
            selecionarCidadePorCep(*data);
            // Covers the case where selecionarCidadePorCep() ended in its own catch before
            // reporting; the street and district still have to reach the section.
            reportar();
        } catch (const std::exception &e) {
            MessageBar::error(this, tr("Erro ao buscar CEP: ") + QString::fromUtf8(e.what()), kAvisoMs);
        }
    }
    // Cleared on both paths and before the signal, so a listener may start another lookup.
    buscandoCep_ = false;
    refreshLook();
    emit buscaCepConcluida();
}

// Goes from the surest match to the loosest: IBGE code, exact name ignoring case, then the first
// name found. Each outcome reports the entry, except an exception, which is logged.
void EnderecoCardWidget::selecionarCidadePorCep(const CepData &data) {
    try {
        std::optional<Cidade> encontrada;
        const QString ibge = trimmed(data.ibge);
        if (!ibge.isEmpty())
            encontrada = database_.getCidadeByIbge(ibge);
        const QString localidade = trimmed(data.localidade);
        if (!encontrada && !localidade.isEmpty()) {
            const QList<Cidade> cidades = database_.getAllCidades(localidade);
            for (const Cidade &cidade : cidades)
                if (cidade.descCidade.trimmed().toLower() == localidade.toLower()) {
                    encontrada = cidade;
                    break;
                }
            // The list is in name order: the first that merely contains the name.
            if (!encontrada && !cidades.isEmpty())
                encontrada = cidades.first();
        }
        if (encontrada) {
            cidadeSelecionada_ = encontrada;
            cidade_->setText(encontrada->descCidade);
            // The UF of the postal code wins. The city's own is asked for when the answer has
            // none, and buscarUfPorIdUf() writes it to the field itself.
            const QString uf = trimmed(data.uf);
            if (!uf.isEmpty())
                uf_->setText(uf.toUpper());
            else if (encontrada->idUf)
                buscarUfPorIdUf(*encontrada->idUf);
            refreshLook();
            reportar();
            return;
        }
        // Also empties the name and UF that cepRespondido() has just written, so a city without a
        // local record is not left in the field as if chosen. The warning takes the name from the
        // answer instead.
        limparCidade();
        reportar();
        MessageBar::warning(
            this,
            tr("Cidade \"%1\" nao encontrada nas cidades sincronizadas. Selecione a cidade manualmente.")
                .arg(data.localidade.value_or(QString())),
            kAvisoMs);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ENDEREÇO] Erro ao escolher a cidade do CEP:" << e.what();
    }
}

// ---- City: sheet, suggestions, typed names

void EnderecoCardWidget::abrirBuscaCidade() {
    // The call below returns when the sheet has closed, and the card may have been deleted
    // meanwhile. The pointer is therefore checked before the choice is applied.
    const QPointer<EnderecoCardWidget> self(this);
    const std::optional<Cidade> escolhida =
        CidadeSearchSheet::escolher(this, database_, cidade_->text(), ufsPorIdUf_,
                                    [this](const QList<Cidade> &c) { carregarUfsParaCidades(c); });
    if (self && escolhida)
        selecionarCidade(*escolhida);
}

void EnderecoCardWidget::selecionarCidade(const Cidade &cidade) {
    cidadeSelecionada_ = cidade;
    // setText() does not emit textEdited, so cidadeEditada() does not run and the record just set
    // is kept.
    cidade_->setText(cidade.descCidade);
    std::optional<QString> uf = cidade.idUf ? buscarUfPorIdUf(*cidade.idUf) : std::nullopt;
    if (!uf)
        uf = ufPorIbgeEndereco(cidade.ibge);
    // buscarUfPorIdUf() has already filled the field when it found a value; this write is for the
    // UF worked out from the IBGE code.
    if (uf)
        uf_->setText(uf->toUpper());
    refreshLook();
    reportar();
}

void EnderecoCardWidget::cidadeEditada(const QString &texto) {
    // A name typed over the chosen city no longer names it; the check below decides again.
    if (cidadeSelecionada_ &&
        cidadeSelecionada_->descCidade.compare(texto.trimmed(), Qt::CaseInsensitive) != 0 &&
        !texto.trimmed().isEmpty()) {
        // Nothing is reported yet; validarCidadeDigitada() does that on Enter or after the focus
        // leaves. Text emptied in one go keeps the record, so that check can still see that a city
        // was removed.
        cidadeSelecionada_.reset();
        refreshLook();
    }
    if (texto.isEmpty()) {
        // The waiting query is stopped and the old results dropped, or they would be offered again
        // under an empty field.
        debounce_->stop();
        cidades_.clear();
        mostrarSugestoes();
        return;
    }
    debounce_->start();
    // Narrows the previous results at once, without waiting for the query. After a search for
    // "sa", typing "san" already hides the names that do not contain it.
    mostrarSugestoes();
}

void EnderecoCardWidget::buscarCidades() {
    const QString texto = cidade_->text();
    try {
        cidades_ = database_.getAllCidades(texto);
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ENDEREÇO] Erro ao buscar cidades:" << e.what();
        cidades_.clear();
    }
    // Loaded before the rows are built, because mostrarSugestoes() asks no service and works from
    // the cache.
    carregarUfsParaCidades(cidades_);
    mostrarSugestoes();
}

void EnderecoCardWidget::mostrarSugestoes() {
    const QString texto = cidade_->text();
    ofertadas_.clear();
    if (!texto.isEmpty())
        for (const Cidade &cidade : std::as_const(cidades_))
            if (cidade.descCidade.contains(texto, Qt::CaseInsensitive))
                ofertadas_.append(cidade);
    QStringList linhas;
    for (const Cidade &cidade : std::as_const(ofertadas_)) {
        const std::optional<QString> uf = CidadeSearchSheet::ufDaCidade(cidade, ufsPorIdUf_);
        linhas << (uf ? cidade.descCidade + QStringLiteral(" - ") + *uf : cidade.descCidade);
    }
    // Row n of the model is city n of ofertadas_, which sugestaoEscolhida() relies on; both lists
    // must keep the same order and length.
    sugestoesModel_->setStringList(linhas);
    // The delayed query may end after the user has moved on, and the popup must not open over
    // another field.
    if (ofertadas_.isEmpty() || !cidade_->hasFocus()) {
        sugestoes_->popup()->hide();
        return;
    }
    sugestoes_->complete();
}

void EnderecoCardWidget::sugestaoEscolhida(int linha) {
    if (linha < 0 || linha >= ofertadas_.size())
        return;
    const Cidade cidade = ofertadas_[linha];
    cidadeSelecionada_ = cidade;
    cidade_->setText(cidade.descCidade);
    if (cidade.idUf) {
        buscarUfPorIdUf(*cidade.idUf);
    } else if (const std::optional<QString> uf = ufPorIbgeEndereco(cidade.ibge)) {
        uf_->setText(*uf);
    }
    refreshLook();
    reportar();
}

// Decides what the text means once typing is over. Blank text removes a chosen city, a city still
// chosen stands, an exact name selects its record, and anything else clears the city and its UF
// and warns the user.
void EnderecoCardWidget::validarCidadeDigitada() {
    const QString texto = cidade_->text().trimmed();
    if (texto.isEmpty()) {
        if (cidadeSelecionada_) {
            limparCidade();
            reportar();
        }
        return;
    }
    // cidadeEditada() drops the record as soon as the text names something else, so a record still
    // here needs no query.
    if (cidadeSelecionada_)
        return; // the chosen city's own name
    std::optional<Cidade> encontrada;
    try {
        for (const Cidade &cidade : database_.getAllCidades(texto))
            if (cidade.descCidade.compare(texto, Qt::CaseInsensitive) == 0) {
                encontrada = cidade;
                break;
            }
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ENDEREÇO] Erro ao conferir a cidade digitada:" << e.what();
        // A failed query does not prove that the city is unknown, so the text stays and nothing is
        // reported.
        return;
    }
    if (encontrada) {
        cidadeSelecionada_ = encontrada;
        cidade_->setText(encontrada->descCidade);
        if (encontrada->idUf)
            buscarUfPorIdUf(*encontrada->idUf);
        refreshLook();
        reportar();
        return;
    }
    // Cleared and reported before the warning is considered, so the result is the same whether or
    // not the message shows.
    limparCidade();
    reportar();
    // Warned once per distinct name, and never under a sheet or dialog.
    if (algoAcimaDoCard() || ultimaCidadeAvisada_ == texto.toLower())
        return;
    // Kept in lower case, so "Xyz" followed by "XYZ" warns once.
    ultimaCidadeAvisada_ = texto.toLower();
    MessageBar::dismiss(this);
    MessageBar::warning(this, tr("Cidade \"%1\" não encontrada. Selecione uma cidade da lista.").arg(texto),
                        kAvisoCidadeDigitadaMs);
}

// Asks the service, caches the answer in upper case and writes it to the UF field. A missing UF
// and a failure both give none and leave the field as it was, so callers can fall back on the IBGE
// code.
std::optional<QString> EnderecoCardWidget::buscarUfPorIdUf(qint64 idUf) {
    try {
        const std::optional<QString> uf = ufService_.buscarUfPorIdUf(idUf);
        if (!uf || uf->isEmpty())
            return std::nullopt;
        const QString upper = uf->toUpper();
        ufsPorIdUf_.insert(idUf, upper);
        uf_->setText(upper);
        return upper;
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ENDEREÇO] Erro ao buscar a UF:" << e.what();
        return std::nullopt;
    }
}

// Gathers the distinct ids not yet cached and asks for them in one call. For cities with ids 1, 1
// and 2, with 2 already cached, it asks for 1 alone; with nothing missing it asks nothing.
void EnderecoCardWidget::carregarUfsParaCidades(const QList<Cidade> &cidades) {
    QSet<qint64> faltando;
    for (const Cidade &cidade : cidades)
        if (cidade.idUf && !ufsPorIdUf_.contains(*cidade.idUf))
            faltando.insert(*cidade.idUf);
    if (faltando.isEmpty())
        return;
    try {
        const QHash<qint64, QString> ufs = ufService_.carregarUfsParaIdUfs(faltando);
        for (auto it = ufs.cbegin(); it != ufs.cend(); ++it)
            ufsPorIdUf_.insert(it.key(), it.value());
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [ENDEREÇO] Erro ao carregar UFs:" << e.what();
    }
}

// Keeps record, name and UF in step. It does not report, so callers follow it with reportar().
void EnderecoCardWidget::limparCidade() {
    cidadeSelecionada_.reset();
    cidade_->clear();
    uf_->clear();
    refreshLook();
}

// Sends the whole merged entry, so a change of city also carries the edits waiting in the other
// fields.
void EnderecoCardWidget::reportar() {
    if (onChanged)
        onChanged(getEnderecoAtualizado());
}

bool EnderecoCardWidget::algoAcimaDoCard() const {
    QWidget *modal = QApplication::activeModalWidget();
    // The card's own window may itself be a modal dialog, and that does not count as being above
    // it.
    return modal && modal != window();
}

// ---- Result

bool EnderecoCardWidget::podePreservarCidadeOriginal() const {
    // Guards an address whose city has no record here: editing its number must not lose the city.
    // It holds while the original had both city and UF and the field still names that city. With
    // original "Foo" and "SP", "foo" keeps it and "Bar" does not.
    const QString original = trimmed(endereco_.cidade);
    if (original.isEmpty() || trimmed(endereco_.uf).isEmpty())
        return false;
    return cidade_->text().trimmed().compare(original, Qt::CaseInsensitive) == 0;
}

// Starts from the entry as handed in, so whatever the card does not edit, such as the type and the
// default flag, passes through. It changes nothing in the card and can be called at any time.
EnderecoCliente EnderecoCardWidget::getEnderecoAtualizado() const {
    EnderecoCliente result = endereco_;
    result.cep = textoOuNada(cep_->text());
    result.endereco = textoOuNada(logradouro_->text());
    result.numero = textoOuNada(numero_->text());
    result.complemento = textoOuNada(complemento_->text());
    result.bairro = textoOuNada(bairro_->text());
    result.pontoReferencia = textoOuNada(pontoReferencia_->toPlainText());
    const std::optional<QString> uf = textoOuNada(uf_->text());
    result.uf = uf ? std::optional<QString>(uf->toUpper()) : std::nullopt;

    const bool preservar = podePreservarCidadeOriginal();
    const std::optional<Cidade> &cidade = cidadeSelecionada_;
    // The chosen record comes first, then the untouched original, then none. A typed name that is
    // neither does not enter the result.
    result.cidade = cidade      ? std::optional<QString>(cidade->descCidade)
                    : preservar ? endereco_.cidade
                                : std::nullopt;
    // Decided apart from the name: a chosen city without a code still takes the original code when
    // the field names the original city.
    result.ibge = cidade && cidade->ibge ? cidade->ibge : preservar ? endereco_.ibge : std::nullopt;
    result.codPais = cidade && cidade->idPais ? std::optional<QString>(QString::number(*cidade->idPais))
                     : preservar              ? endereco_.codPais
                                              : std::nullopt;
    // Travels with the entry, so a card that receives it back can skip the search in
    // resolverCidadeInicial().
    result.cidadeSelecionada = cidade;
    return result;
}

// ---- Events and look

bool EnderecoCardWidget::eventFilter(QObject *watched, QEvent *event) {
    if (watched == cidade_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A tap on the city field opens the search sheet; the field stays typeable from the keyboard.
            QTimer::singleShot(0, this, &EnderecoCardWidget::abrirBuscaCidade);
            // The line edit does not see the press. The sheet opens on the next turn of the event
            // loop, after this handler has returned.
            return true;
        }
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
            // The wait gives a picked suggestion time to set the city first, and the check is
            // dropped if the focus has come back. Focus lost to a popup is left out above, since
            // opening the suggestions is not leaving the field.
            QTimer::singleShot(tempos_.validacaoMs, this, [this] {
                if (!cidade_->hasFocus())
                    validarCidadeDigitada();
            });
        }
    }
    return ContatoCard::eventFilter(watched, event);
}

// Derives the whole look from endereco_, podeRemover_, buscandoCep_, cidadeSelecionada_ and the
// theme. Code that changes one of these has to call it afterwards, or the card shows the old
// state.
void EnderecoCardWidget::refreshLook() {
    const AppTheme::Colors &colors = AppTheme::current().colors;
    const bool padrao = endereco_.padrao;
    titulo()->setText(endereco_.descTipoEndereco.value_or(tr("Endereço")));
    padraoLabel_->setVisible(padrao);
    removerButton()->setVisible(podeRemover_);
    const QColor tone = padrao ? ClienteFormStyle::cor(Tom::primario) : ClienteFormStyle::cor(Tom::neutro);
    // The rules find the widgets by the object names set when the card is built, so a name changed
    // there has to change here too. %1 is filled in both places by one arg(); the title's weight
    // is 700 for the default address and 500 otherwise.
    ClienteFormStyle::aplicarEstilo(
        cabecalho(), ClienteFormStyle::caixaTingida(QStringLiteral("#enderecoHeader"),
                                                    padrao ? Tom::primario : Tom::neutro, kCardRadius) +
                         QStringLiteral(" #enderecoTitulo { color: %1; font-size: %2px; font-weight: %3; }"
                                        " #enderecoPadraoLabel { color: %1; font-size: %4px; }")
                             .arg(tone.name())
                             .arg(kCardTitleTextPx)
                             .arg(padrao ? 700 : 500)
                             .arg(kSmallTextPx));
    cabecalho()->setProperty("tone", padrao ? "primary" : "neutral");
    pintarCabecalho(padrao, padrao ? PaintedIcons::home(tone) : PaintedIcons::location(tone));
    ClienteFormStyle::aplicarEstilo(
        tiposIndisponiveis_,
        ClienteFormStyle::caixaTingida(QStringLiteral("QLabel"), Tom::laranja, kInputRadius) +
            QStringLiteral(" QLabel { color: %1; padding: %2px; }")
                .arg(ClienteFormStyle::cor(Tom::laranja).name())
                .arg(kSpaceM));

    buscarCep_->setIcon(PaintedIcons::search(colors.accent));
    // The button and the busy indicator share one place in the row, and exactly one of them shows.
    buscarCep_->setVisible(!buscandoCep_);
    cepBusy_->setVisible(buscandoCep_);
    cidadeIcon_->setIcon(PaintedIcons::city(colors.textSecondary));
    cidadeCheck_->setIcon(PaintedIcons::check(ClienteFormStyle::cor(Tom::verde)));
    // The mark tells a city with a record from text that is merely typed.
    cidadeCheck_->setVisible(cidadeSelecionada_.has_value());
    buscarCidade_->setIcon(PaintedIcons::search(colors.accent));
}
