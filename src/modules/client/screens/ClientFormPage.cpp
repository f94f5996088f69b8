#include "modules/client/screens/ClientFormPage.h"

#include "BuildSettings.h"
#include "database/DatabaseHelper.h"
#include "models/RegistroRecusado.h"
#include "modules/client/services/ClienteCnpjPreenchimento.h"
#include "modules/client/services/ClienteDadosValidacao.h"
#include "modules/client/services/ClienteFormCarga.h"
#include "modules/client/services/ClienteFormSalvamento.h"
#include "modules/client/services/ClienteGeolocHelper.h"
#include "modules/client/services/CnpjService.h"
#include "modules/client/widgets/ClienteDadosBasicosWidget.h"
#include "modules/client/widgets/ClienteFormStyle.h"
#include "modules/client/widgets/ClienteObservacoesWidget.h"
#include "modules/client/widgets/ClienteRegimeTributarioWidget.h"
#include "modules/client/widgets/ClienteSituacaoCard.h"
#include "modules/client/widgets/EmailsClienteWidget.h"
#include "modules/client/widgets/EnderecosClienteWidget.h"
#include "modules/client/widgets/HorarioAtendimentoWidget.h"
#include "modules/client/widgets/ResponsavelClienteWidget.h"
#include "modules/client/widgets/TelefonesClienteWidget.h"
#include "platform/Clock.h"
#include "platform/PositionProvider.h"
#include "platform/UrlOpener.h"
#include "platform/ui/QtUrlOpener.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/AppBar.h"
#include "widgets/BusyIndicator.h"
#include "widgets/MessageBar.h"
#include "widgets/PaintedIcons.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtConcurrent>

using namespace ThemeMetrics;

namespace {

constexpr int kAlturaSalvar = 50;
constexpr int kCpfDigitos = 11;
constexpr int kCnpjDigitos = 14;

int contarDigitos(const QString &texto) {
    int n = 0;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++n;
    return n;
}

QString soDigitos(const QString &texto) {
    QString result;
    for (const QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            result.append(c);
    return result;
}

QLabel *textoSimples(const QString &texto, QWidget *parent, const char *role = nullptr) {
    auto *label = new QLabel(texto, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (role)
        label->setProperty("role", role);
    return label;
}

} // namespace

ClientFormPage::ClientFormPage(const std::optional<Cliente> &cliente, const Dependencias &dependencias,
                               QWidget *parent)
    : QWidget(parent)
    , cliente_(cliente)
    , dependencias_(dependencias)
    , database_(dependencias.database ? *dependencias.database : DatabaseHelper::instance())
    , codFilial_(ClienteFormCarga::codFilialDaLoja(dependencias.loja)) {
    setObjectName(QStringLiteral("clientFormPage"));
    if (dependencias_.cnpjBaseUrl.isEmpty())
        dependencias_.cnpjBaseUrl = CnpjService::baseUrlPadrao();
    if (dependencias_.mapaBaseUrl.isEmpty())
        dependencias_.mapaBaseUrl = QString::fromLatin1(BuildSettings::kMapsBaseUrl);
    if (!dependencias_.enderecos.database)
        dependencias_.enderecos.database = &database_;
    notas_ = new QTextDocument(this);
    debounceCnpj_ = new QTimer(this);
    debounceCpf_ = new QTimer(this);
    for (QTimer *timer : {debounceCnpj_, debounceCpf_}) {
        timer->setSingleShot(true);
        timer->setInterval(dependencias_.debounceMs);
    }
    connect(debounceCnpj_, &QTimer::timeout, this, &ClientFormPage::checarDuplicadoLocalCnpj);
    connect(debounceCpf_, &QTimer::timeout, this, &ClientFormPage::checarDuplicadoLocalCpf);
    buildFrame();
    if (cliente_) {
        carregando_ = true;
        carregandoDados_ = true;
        corpo_->setCurrentWidget(carregandoView_);
        // The page shows its loading view first; the load runs right after.
        QTimer::singleShot(0, this, &ClientFormPage::carregarDados);
    } else {
        concluirCarga();
    }
}

ClientFormPage::~ClientFormPage() = default;

std::optional<qint64> ClientFormPage::idCliente() const {
    return cliente_ ? cliente_->id : std::nullopt;
}

void ClientFormPage::buildFrame() {
    appBar_ = new AppBar(cliente_ ? tr("Editar Cliente") : tr("Novo Cliente"), this);
    appBar_->setTitleIcon(cliente_ ? &PaintedIcons::person : &PaintedIcons::plusCircle);
    connect(appBar_, &AppBar::backClicked, this, &ClientFormPage::fechar);

    salvarTopo_ = new QToolButton(this);
    salvarTopo_->setObjectName(QStringLiteral("salvarTopoButton"));
    salvarTopo_->setToolTip(tr("Salvar"));
    salvarTopo_->setAccessibleName(tr("Salvar"));
    salvarTopo_->setAutoRaise(true);
    salvarTopo_->setIconSize(QSize(kIconSize, kIconSize));
    salvarTopo_->setIcon(PaintedIcons::save(AppTheme::current().colors.accent));
    connect(salvarTopo_, &QToolButton::clicked, this, &ClientFormPage::salvar);
    salvarTopoBusy_ = new BusyIndicator(this, kIconSize);
    salvarTopoBusy_->hide();

    abas_ = new QTabBar(this);
    abas_->setObjectName(QStringLiteral("clienteAbas"));
    abas_->setExpanding(true);
    abas_->setDrawBase(false);
    abas_->addTab(PaintedIcons::business(AppTheme::current().colors.accent), tr("Dados do Cliente"));
    abas_->addTab(PaintedIcons::person(AppTheme::current().colors.accent), tr("Responsável"));

    auto *topo = new QHBoxLayout;
    topo->setContentsMargins(0, 0, kSpaceS, 0);
    topo->addWidget(abas_, 1);
    topo->addWidget(salvarTopoBusy_);
    topo->addWidget(salvarTopo_);

    carregandoView_ = new QWidget(this);
    carregandoView_->setObjectName(QStringLiteral("carregandoCliente"));
    auto *carregandoLayout = new QVBoxLayout(carregandoView_);
    carregandoLayout->addStretch();
    carregandoLayout->addWidget(new BusyIndicator(carregandoView_), 0, Qt::AlignHCenter);
    auto *carregandoTexto = new QLabel(tr("Carregando dados do cliente..."), carregandoView_);
    carregandoTexto->setAlignment(Qt::AlignCenter);
    carregandoLayout->addWidget(carregandoTexto);
    carregandoLayout->addStretch();

    paginasAbas_ = new QStackedWidget(this);
    paginasAbas_->setObjectName(QStringLiteral("clienteAbasPaginas"));
    connect(abas_, &QTabBar::currentChanged, paginasAbas_, &QStackedWidget::setCurrentIndex);
    formulario_ = new QWidget(this);
    auto *formularioLayout = new QVBoxLayout(formulario_);
    formularioLayout->setContentsMargins(0, 0, 0, 0);
    formularioLayout->setSpacing(0);
    formularioLayout->addLayout(topo);
    formularioLayout->addWidget(paginasAbas_, 1);

    corpo_ = new QStackedWidget(this);
    corpo_->setObjectName(QStringLiteral("clienteCorpo"));
    corpo_->addWidget(carregandoView_);
    corpo_->addWidget(formulario_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar_);
    layout->addWidget(corpo_, 1);
}

// ---- Load

void ClientFormPage::carregarDados() {
    dados_ = ClienteFormCarga::carregar(database_, *cliente_, codFilial_);
    QTimer::singleShot(dependencias_.pausaCargaMs, this, &ClientFormPage::concluirCarga);
}

void ClientFormPage::concluirCarga() {
    auto *conteudo = buildDadosCliente();
    auto *scroll = new QScrollArea(paginasAbas_);
    scroll->setObjectName(QStringLiteral("dadosClienteScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(conteudo);
    paginasAbas_->addWidget(scroll);
    const EnderecoCardWidget::Dependencias &consultas = dependencias_.enderecos;
    responsavel_ = new ResponsavelClienteWidget({.database = &database_,
                                                 .ufService = consultas.ufService,
                                                 .cepBaseUrl = consultas.cepBaseUrl,
                                                 .cepTempoLimite = consultas.cepTempoLimite});
    responsavel_->setDados(dados_.responsavel, dados_.cidadeResponsavel);
    connect(responsavel_, &ResponsavelClienteWidget::salvarClicado, this, &ClientFormPage::salvar);
    auto *scrollResponsavel = new QScrollArea(paginasAbas_);
    scrollResponsavel->setObjectName(QStringLiteral("responsavelScroll"));
    scrollResponsavel->setWidgetResizable(true);
    scrollResponsavel->setFrameShape(QFrame::NoFrame);
    scrollResponsavel->setWidget(responsavel_);
    paginasAbas_->addWidget(scrollResponsavel);
    preencherWidgets();
    // Attached after the fields are filled, so loading never starts a check.
    connect(basicos_->cnpj(), &QLineEdit::textChanged, this, &ClientFormPage::onCnpjChanged);
    connect(basicos_->cpf(), &QLineEdit::textChanged, this, &ClientFormPage::onCpfChanged);
    carregando_ = false;
    carregandoDados_ = false;
    corpo_->setCurrentWidget(formulario_);
    atualizarBotoesSalvar();
    emit carregamentoConcluido();
}

QWidget *ClientFormPage::buildDadosCliente() {
    auto *coluna = new QWidget;
    coluna->setObjectName(QStringLiteral("dadosClienteAba"));
    colunaDados_ = new QVBoxLayout(coluna);
    colunaDados_->setContentsMargins(kSpaceL, kSpaceL, kSpaceL, kSpaceL);
    colunaDados_->setSpacing(kSpaceL);

    situacao_ = new ClienteSituacaoCard(coluna);
    situacao_->setCliente(cliente_);
    basicos_ =
        new ClienteDadosBasicosWidget([this](const QString &tipo) { tipoPessoaEscolhido(tipo); }, coluna);
    const std::optional<qint64> id = idCliente();
    telefones_ = new TelefonesClienteWidget(
        id, codFilial_,
        dados_.telefones.isEmpty() ? std::nullopt : std::optional<QList<TelefoneCliente>>(dados_.telefones),
        [this](const QList<TelefoneCliente> &lista) { dados_.telefones = lista; }, coluna, &database_);
    emails_ = new EmailsClienteWidget(
        id, dados_.emails.isEmpty() ? std::nullopt : std::optional<QList<EmailCliente>>(dados_.emails),
        [this](const QList<EmailCliente> &lista) { dados_.emails = lista; }, coluna);
    enderecos_ = new EnderecosClienteWidget(
        id, codFilial_,
        dados_.enderecos.isEmpty() ? std::nullopt : std::optional<QList<EnderecoCliente>>(dados_.enderecos),
        [this](const QList<EnderecoCliente> &lista) { dados_.enderecos = lista; }, coluna,
        dependencias_.enderecos);
    regime_ = new ClienteRegimeTributarioWidget(
        [this](const std::optional<QString> &regime) { dados_.regimeTributario = regime; },
        [this](bool orgao) { dados_.orgaoPublico = orgao; }, coluna);
    observacoes_ = new ClienteObservacoesWidget(
        notas_, [this] { capturarGeolocalizacao(); },
        [this](double latitude, double longitude) { abrirNoGoogleMaps(latitude, longitude); }, coluna);
    auto *horarioTitulo = new QWidget(coluna);
    auto *horarioTituloLayout = new QHBoxLayout(horarioTitulo);
    horarioTituloLayout->setContentsMargins(0, 0, 0, 0);
    auto *relogio = new QLabel(horarioTitulo);
    relogio->setPixmap(PaintedIcons::clock(AppTheme::current().colors.accent).pixmap(kIconSize, kIconSize));
    horarioTituloLayout->addWidget(relogio);
    horarioTituloLayout->addWidget(
        textoSimples(tr("Horário de Atendimento Preferencial"), horarioTitulo, "sectionTitle"), 1);
    horario_ = new HorarioAtendimentoWidget(
        dados_.horarioAtendimento,
        [this](const std::optional<QString> &valor) { dados_.horarioAtendimento = valor; }, coluna);

    salvarFim_ = new QPushButton(tr("Salvar"), coluna);
    salvarFim_->setObjectName(QStringLiteral("salvarButton"));
    salvarFim_->setFixedHeight(kAlturaSalvar);
    connect(salvarFim_, &QPushButton::clicked, this, &ClientFormPage::salvar);

    // What of the client still waits to reach the ERP, in the notice's words with the server's
    // own; its contacts say theirs on their own cards.
    if (cliente_)
        if (const std::optional<RegistroRecusado> registro = RegistroRecusado::doCliente(*cliente_)) {
            auto *motivo = textoSimples(RegistroRecusado::comDetalhe(*registro), coluna);
            motivo->setObjectName(QStringLiteral("motivoCliente"));
            motivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
            ClienteFormStyle::aplicarEstilo(
                motivo, ClienteFormStyle::caixaTingida(QStringLiteral("QLabel"),
                                                       ClienteFormStyle::Tom::vermelho, kInputRadius) +
                            QStringLiteral(" QLabel { color: %1; padding: %2px; }")
                                .arg(ClienteFormStyle::cor(ClienteFormStyle::Tom::vermelho).name())
                                .arg(kSpaceM));
            colunaDados_->addWidget(motivo);
        }
    colunaDados_->addWidget(situacao_);
    colunaDados_->addWidget(basicos_);
    colunaDados_->addWidget(telefones_);
    colunaDados_->addWidget(emails_);
    colunaDados_->addWidget(enderecos_);
    colunaDados_->addWidget(regime_);
    colunaDados_->addWidget(observacoes_);
    colunaDados_->addWidget(horarioTitulo);
    colunaDados_->addWidget(horario_);
    if (id) {
        pagamentos_ = buildPagamentos();
        colunaDados_->addWidget(pagamentos_);
    }
    colunaDados_->addWidget(salvarFim_);
    colunaDados_->addStretch();
    return coluna;
}

QWidget *ClientFormPage::buildPagamentos() {
    auto *bloco = new QWidget;
    bloco->setObjectName(QStringLiteral("pagamentosAutorizados"));
    auto *layout = new QVBoxLayout(bloco);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpaceS);
    const auto divisor = [bloco] {
        auto *linha = new QFrame(bloco);
        linha->setProperty("role", "divider");
        linha->setFrameShape(QFrame::HLine);
        return linha;
    };
    layout->addWidget(divisor());
    auto *titulo = new QWidget(bloco);
    auto *tituloLayout = new QHBoxLayout(titulo);
    tituloLayout->setContentsMargins(0, 0, 0, 0);
    auto *icone = new QLabel(titulo);
    icone->setPixmap(PaintedIcons::payments(AppTheme::current().colors.accent).pixmap(kIconSize, kIconSize));
    tituloLayout->addWidget(icone);
    tituloLayout->addWidget(
        textoSimples(tr("Formas e Condições de Pagamento Autorizadas"), titulo, "sectionTitle"), 1);
    layout->addWidget(titulo);
    QLabel *nota =
        textoSimples(tr("Estas informações são definidas no Hadrel pelo administrador"), bloco, "hint");
    QFont italico = nota->font();
    italico.setItalic(true);
    nota->setFont(italico);
    layout->addWidget(nota);

    const auto lista = [&](const QString &cabecalho, const DbRows &linhas, const char *campo,
                           const QString &vazio, const char *nome) {
        layout->addWidget(textoSimples(cabecalho, bloco, "sectionTitle"));
        auto *caixa = new QWidget(bloco);
        caixa->setObjectName(QString::fromLatin1(nome));
        auto *caixaLayout = new QVBoxLayout(caixa);
        caixaLayout->setContentsMargins(0, 0, 0, 0);
        caixaLayout->setSpacing(kSpaceXs);
        if (linhas.isEmpty())
            caixaLayout->addWidget(textoSimples(vazio, caixa, "hint"));
        for (const QVariantMap &linha : linhas) {
            auto *tile = new QFrame(caixa);
            tile->setProperty("role", "card");
            auto *tileLayout = new QHBoxLayout(tile);
            tileLayout->setContentsMargins(kSpaceM, kSpaceS, kSpaceM, kSpaceS);
            tileLayout->addWidget(textoSimples(linha.value(QString::fromLatin1(campo)).toString(), tile), 1);
            const QString codigo = linha.value(QStringLiteral("cod_tabela")).toString();
            if (QLatin1String(campo) == QLatin1String("desc_tabela") && !codigo.isEmpty()) {
                QLabel *cod = textoSimples(QStringLiteral("(%1)").arg(codigo), tile, "hint");
                cod->setFont(italico);
                tileLayout->addWidget(cod);
            }
            caixaLayout->addWidget(tile);
        }
        layout->addWidget(caixa);
    };
    lista(tr("Formas de Pagamento:"), dados_.formasPagamento, "desc_forma",
          tr("Nenhuma forma de pagamento autorizada"), "formasPagamentoLista");
    lista(tr("Condições de Pagamento:"), dados_.condicoesPagamento, "desc_condicao",
          tr("Nenhuma condição de pagamento autorizada"), "condicoesPagamentoLista");
    lista(tr("Tabelas de Preço Autorizadas:"), dados_.tabelasPreco, "desc_tabela",
          tr("Nenhuma tabela de preço autorizada"), "tabelasPrecoLista");
    layout->addWidget(divisor());
    return bloco;
}

void ClientFormPage::preencherWidgets() {
    basicos_->razaoSocial()->setText(dados_.razaoSocial);
    basicos_->nomeFantasia()->setText(dados_.nomeFantasia);
    basicos_->cnpj()->setText(dados_.cnpj);
    basicos_->cpf()->setText(dados_.cpf);
    basicos_->rg()->setText(dados_.rg);
    basicos_->inscricaoEstadual()->setText(dados_.inscricaoEstadual);
    basicos_->setTipoPessoa(dados_.tipoPessoa);
    regime_->setValores(dados_.regimeTributario, dados_.orgaoPublico);
    notas_->setPlainText(dados_.observacoes);
    atualizarAvisos();
}

// ---- Duplicates

void ClientFormPage::onCnpjChanged() {
    if (carregandoDados_)
        return;
    debounceCnpj_->stop();
    if (contarDigitos(basicos_->cnpj()->text()) == kCnpjDigitos) {
        debounceCnpj_->start();
    } else if (clienteDuplicadoCnpj_) {
        clienteDuplicadoCnpj_.reset();
        atualizarAvisos();
    }
}

void ClientFormPage::onCpfChanged() {
    if (carregandoDados_)
        return;
    debounceCpf_->stop();
    if (contarDigitos(basicos_->cpf()->text()) == kCpfDigitos) {
        debounceCpf_->start();
    } else if (clienteDuplicadoCpf_) {
        clienteDuplicadoCpf_.reset();
        atualizarAvisos();
    }
}

void ClientFormPage::checarDuplicadoLocalCnpj() {
    if (carregandoDados_)
        return;
    const QString texto = basicos_->cnpj()->text();
    if (contarDigitos(texto) != kCnpjDigitos) {
        clienteDuplicadoCnpj_.reset();
    } else {
        try {
            clienteDuplicadoCnpj_ = database_.getClienteByCnpj(texto.trimmed(), idCliente());
        } catch (const std::exception &e) {
            qWarning().noquote() << "Erro ao verificar CNPJ duplicado:" << e.what();
        }
    }
    atualizarAvisos();
    emit duplicadoVerificado();
    if (contarDigitos(basicos_->cnpj()->text()) == kCnpjDigitos)
        buscarCnpj();
}

void ClientFormPage::checarDuplicadoLocalCpf() {
    if (carregandoDados_)
        return;
    const QString texto = basicos_->cpf()->text();
    if (contarDigitos(texto) != kCpfDigitos) {
        clienteDuplicadoCpf_.reset();
    } else {
        try {
            clienteDuplicadoCpf_ = database_.getClienteByCpf(texto.trimmed(), idCliente());
        } catch (const std::exception &e) {
            qWarning().noquote() << "Erro ao verificar CPF duplicado:" << e.what();
        }
    }
    atualizarAvisos();
    emit duplicadoVerificado();
}

void ClientFormPage::tipoPessoaEscolhido(const QString &tipo) {
    dados_.tipoPessoa = tipo;
    clienteDuplicadoCnpj_.reset();
    clienteDuplicadoCpf_.reset();
    atualizarAvisos();
}

void ClientFormPage::atualizarAvisos() {
    if (!basicos_)
        return;
    basicos_->setAvisosDuplicados(
        clienteDuplicadoCnpj_ ? std::optional<QString>(ClienteDadosValidacao::avisoCnpjDuplicado(
                                    clienteDuplicadoCnpj_->razaoSocial))
                              : std::nullopt,
        clienteDuplicadoCpf_ ? std::optional<QString>(ClienteDadosValidacao::avisoCpfDuplicado(
                                   clienteDuplicadoCpf_->razaoSocial))
                             : std::nullopt);
    basicos_->setAvisoInscricaoEstadual(avisoInscricaoEstadual_);
    basicos_->setBuscandoCnpj(buscandoCnpj_);
    atualizarBotoesSalvar();
}

void ClientFormPage::atualizarBotoesSalvar() {
    const bool habilitado = !salvando_ && !documentoDuplicadoLocalBloqueiaSalvar();
    salvarTopo_->setEnabled(habilitado);
    salvarTopo_->setVisible(!salvando_);
    salvarTopoBusy_->setVisible(salvando_);
    if (salvarFim_)
        salvarFim_->setEnabled(habilitado);
    if (responsavel_)
        responsavel_->setSalvando(salvando_, habilitado);
}

bool ClientFormPage::validarFormulario() {
    return basicos_->validar();
}

// The page's state with the texts as they stand in the fields.
ClienteFormDados ClientFormPage::dadosDoFormulario() const {
    ClienteFormDados dados = dados_;
    dados.razaoSocial = basicos_->razaoSocial()->text();
    dados.nomeFantasia = basicos_->nomeFantasia()->text();
    dados.cnpj = basicos_->cnpj()->text();
    dados.cpf = basicos_->cpf()->text();
    dados.rg = basicos_->rg()->text();
    dados.inscricaoEstadual = basicos_->inscricaoEstadual()->text();
    dados.observacoes = notas_->toPlainText();
    dados.responsavel = responsavel_->dados();
    dados.cidadeResponsavel = responsavel_->cidade();
    return dados;
}

void ClientFormPage::salvar() {
    if (!basicos_ || salvando_)
        return;
    if (!validarFormulario()) {
        MessageBar::warning(this, tr("Por favor, preencha todos os campos obrigatórios"));
        return;
    }
    if (documentoDuplicadoLocalBloqueiaSalvar()) {
        MessageBar::error(
            this, tr("Não é possível salvar: já existe cliente com este CPF ou CNPJ neste aparelho."));
        return;
    }
    // Once more against the database: a number typed within the pause was never checked.
    try {
        const QString cpf = basicos_->cpf()->text();
        const QString cnpj = basicos_->cnpj()->text();
        std::optional<Cliente> duplicado;
        QString documento;
        if (contarDigitos(cpf) == kCpfDigitos) {
            duplicado = database_.getClienteByCpf(cpf.trimmed(), idCliente());
            documento = QStringLiteral("CPF");
        }
        if (!duplicado && contarDigitos(cnpj) == kCnpjDigitos) {
            duplicado = database_.getClienteByCnpj(cnpj.trimmed(), idCliente());
            documento = QStringLiteral("CNPJ");
        }
        if (duplicado) {
            MessageBar::error(this, tr("Não é possível salvar: já existe cadastro com este %1 (%2).")
                                        .arg(documento, duplicado->razaoSocial));
            return;
        }
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao salvar cliente: ") + QString::fromUtf8(e.what()));
        return;
    }

    salvando_ = true;
    atualizarBotoesSalvar();
    enderecos_->atualizarTodosEnderecos();
    try {
        // One transaction: a failure leaves the tables and this page's state as they were, so the
        // next save writes the client once.
        const ClienteFormSalvamento::Resultado resultado = ClienteFormSalvamento::salvar(
            database_, dadosDoFormulario(), cliente_, dependencias_.loja, Clock::system());
        dados_.telefones = resultado.telefones;
        dados_.emails = resultado.emails;
        salvando_ = false;
        atualizarBotoesSalvar();
        MessageBar::success(this, tr("Cliente salvo com sucesso!"));
        emit fechar();
    } catch (const std::exception &e) {
        salvando_ = false;
        atualizarBotoesSalvar();
        MessageBar::error(this, tr("Erro ao salvar cliente: ") + QString::fromUtf8(e.what()));
    }
}

// ---- Company registry

void ClientFormPage::buscarCnpj() {
    const QString digitos = soDigitos(basicos_->cnpj()->text());
    if (digitos.size() != kCnpjDigitos)
        return;
    buscandoCnpj_ = true;
    atualizarAvisos();
    auto *watcher = new QFutureWatcher<CnpjServiceResult>(this);
    connect(watcher, &QFutureWatcher<CnpjServiceResult>::finished, this, [this, watcher] {
        watcher->deleteLater();
        cnpjRespondido(watcher->result());
    });
    // The watcher belongs to the page: an answer after the page closed goes nowhere.
    watcher->setFuture(QtConcurrent::run(
        [digitos, base = dependencias_.cnpjBaseUrl, limite = dependencias_.cnpjTempoLimite] {
            return CnpjService::buscarPorCnpj(digitos, base, limite);
        }));
}

void ClientFormPage::cnpjRespondido(const CnpjServiceResult &resultado) {
    try {
        if (resultado.rateLimit) {
            avisoInscricaoEstadual_ = resultado.detalhes.value_or(
                tr("Limite de consultas excedido. Tente novamente mais tarde para "
                   "preencher a Inscrição Estadual."));
            MessageBar::warning(this, *avisoInscricaoEstadual_);
        } else {
            avisoInscricaoEstadual_.reset();
            if (resultado.data) {
                dados_.razaoSocial = basicos_->razaoSocial()->text();
                dados_.nomeFantasia = basicos_->nomeFantasia()->text();
                dados_.inscricaoEstadual = basicos_->inscricaoEstadual()->text();
                ClienteCnpjPreenchimento::aplicar(dados_, *resultado.data, idCliente().value_or(0),
                                                  database_.getTipoEnderecoPadrao(codFilial_),
                                                  Clock::system().now());
                basicos_->razaoSocial()->setText(dados_.razaoSocial);
                basicos_->nomeFantasia()->setText(dados_.nomeFantasia);
                basicos_->inscricaoEstadual()->setText(dados_.inscricaoEstadual);
                regime_->setValores(dados_.regimeTributario, dados_.orgaoPublico);
                telefones_->setTelefones(dados_.telefones);
                emails_->setEmails(dados_.emails);
                enderecos_->setEnderecos(dados_.enderecos);
                MessageBar::success(this, tr("Dados da empresa carregados com sucesso!"), 2000);
            }
        }
    } catch (const std::exception &e) {
        qWarning().noquote() << "Erro ao buscar CNPJ:" << e.what();
    }
    buscandoCnpj_ = false;
    atualizarAvisos();
    emit buscaCnpjConcluida();
}

// ---- Position and map

void ClientFormPage::capturarGeolocalizacao() {
    PositionProvider &posicao = dependencias_.posicao ? *dependencias_.posicao : PositionProvider::instance();
    try {
        if (!posicao.servicoAtivo()) {
            MessageBar::warning(this,
                                tr("Serviços de localização estão desabilitados. Por favor, habilite no "
                                   "dispositivo."));
            return;
        }
        PositionProvider::Permissao permissao = posicao.verificarPermissao();
        if (permissao == PositionProvider::Permissao::negada) {
            permissao = posicao.solicitarPermissao();
            if (permissao == PositionProvider::Permissao::negada) {
                MessageBar::error(this, tr("Permissão de localização negada. Não é possível capturar a "
                                           "geolocalização."));
                return;
            }
        }
        if (permissao == PositionProvider::Permissao::negadaParaSempre) {
            MessageBar::error(this, tr("Permissão de localização negada permanentemente. Por favor, habilite "
                                       "nas configurações do dispositivo."));
            return;
        }
        MessageBar::show(this, tr("Capturando geolocalização..."), MessageBar::defaultColor(), 2000);
        // The page is the reading's context: a reading that comes after the page closed is dropped.
        posicao.pedirPosicao(
            std::chrono::seconds(10), this,
            [this](const PositionProvider::Posicao &lida) {
                notas_->setPlainText(ClienteGeolocHelper::adicionarGeolocalizacao(
                    notas_->toPlainText(), lida.latitude, lida.longitude));
                MessageBar::success(this,
                                    tr("Geolocalização capturada: ") +
                                        ClienteGeolocHelper::formatarGeolocalizacaoParaExibicao(
                                            lida.latitude, lida.longitude),
                                    3000);
                emit geolocalizacaoConcluida();
            },
            [this](const QString &erro) {
                MessageBar::error(this, tr("Erro ao capturar geolocalização: ") + erro);
                emit geolocalizacaoConcluida();
            });
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao capturar geolocalização: ") + QString::fromUtf8(e.what()));
    }
}

void ClientFormPage::abrirNoGoogleMaps(double latitude, double longitude) {
    static QtUrlOpener sistema;
    UrlOpener &opener = dependencias_.urlOpener ? *dependencias_.urlOpener : sistema;
    try {
        // Built from the two numbers only: nothing of the notes' text reaches the address.
        QUrl url(dependencias_.mapaBaseUrl.trimmed());
        QString caminho = url.path();
        while (caminho.endsWith(QLatin1Char('/')))
            caminho.chop(1);
        url.setPath(caminho + QStringLiteral("/maps/search/"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("api"), QStringLiteral("1"));
        query.addQueryItem(QStringLiteral("query"), ClienteGeolocHelper::numeroDaTag(latitude) +
                                                        QLatin1Char(',') +
                                                        ClienteGeolocHelper::numeroDaTag(longitude));
        url.setQuery(query);
        if (!url.isValid() || url.host().isEmpty() || !opener.open(url))
            MessageBar::warning(this, tr("Não foi possível abrir o Google Maps"));
    } catch (const std::exception &e) {
        MessageBar::error(this, tr("Erro ao abrir Google Maps: ") + QString::fromUtf8(e.what()));
    }
}
