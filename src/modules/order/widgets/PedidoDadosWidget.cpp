/*
 * Edits the order's general data: client, seller, price table, type, payment, date and notes. The
 * card works from one snapshot, dados_: setDados replaces it and atualizar rebuilds the fields
 * from it. What the user picks goes out through callbacks, and apart from the notes it is not
 * written to the snapshot, so the owner has to answer with a new setDados for the choice to last.
 * The combos are read by row number, and extra rows for the ERP's own values shift the lists, so
 * the row order built in atualizar has to match the arithmetic in the constructor's handlers.
 */
#include "modules/order/widgets/PedidoDadosWidget.h"

#include "modules/order/PagamentoListas.h"
#include "modules/order/widgets/BuscaClienteSheet.h"
#include "modules/order/widgets/DataPedidoDialog.h"
#include "modules/order/widgets/OrderUi.h"
#include "modules/order/widgets/PedidoClienteWidget.h"
#include "platform/Clock.h"
#include "shared/theme/AppTheme.h"
#include "shared/theme/ThemeMetrics.h"
#include "widgets/PaintedIcons.h"
#include "widgets/TimePickerDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace OrderUi;

namespace {

// A field of the card: the label with its icon above, the control, then the help line and the
// error lines the caller adds.
QVBoxLayout *campo(QVBoxLayout *pai, IconPainter icon, QLabel *rotulo, QWidget *controle) {
    // The column is returned so that callers can add help and error lines under the control.
    // Widgets made without a parent get one when the column joins pai, whose layout already
    // belongs to a widget.
    auto *coluna = new QVBoxLayout;
    coluna->setSpacing(ThemeMetrics::kSpaceXs);
    auto *cabecalho = new QHBoxLayout;
    cabecalho->setSpacing(6);
    cabecalho->addWidget(new IconLabel(icon, &AppTheme::Colors::accent, 18));
    rotulo->setProperty("role", "hint");
    cabecalho->addWidget(rotulo, 1);
    coluna->addLayout(cabecalho);
    coluna->addWidget(controle);
    pai->addLayout(coluna);
    return coluna;
}

QLabel *linhaAjuda(const QString &texto) {
    QLabel *label = rotulo(texto, QStringLiteral("color: gray; font-size: 12px;"));
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 4); // at most two lines
    return label;
}

// The line under a field whose value only the ERP names.
QLabel *linhaDoErp(const char *nome) {
    // A free function has no tr of its own, so this text is looked up in QObject's translation
    // context.
    QLabel *label = linhaAjuda(QObject::tr("Definida no ERP. Este computador não tem esse cadastro; o "
                                           "pedido a mantém como está no ERP."));
    label->setObjectName(QString::fromLatin1(nome));
    return label;
}

QComboBox *combo(const char *nome) {
    auto *c = new QComboBox;
    c->setObjectName(QString::fromLatin1(nome));
    // The width follows the fixed minimum of 12 characters and not the longest item, so long names
    // don't stretch the card and refilling the combo doesn't change its size.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(12);
    return c;
}

} // namespace

PedidoDadosWidget::PedidoDadosWidget(DatabaseHelper &database, Clock &clock, QWidget *parent)
    : QFrame(parent)
    , clock_(clock)
    , cliente_(new PedidoClienteWidget(database, this)) {
    setObjectName(QStringLiteral("pedidoDados"));
    setProperty("role", "card");
    auto *coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceL, ThemeMetrics::kSpaceL,
                               ThemeMetrics::kSpaceL);
    coluna->setSpacing(ThemeMetrics::kSpaceL);

    auto *cabecalho = new QHBoxLayout;
    cabecalho->addWidget(new IconLabel(&PaintedIcons::receipt, &AppTheme::Colors::accent, 22, this));
    cabecalho->addWidget(rotulo(tr("Dados do Pedido"), QStringLiteral("font-size: 16px; font-weight: 700;")),
                         1);
    coluna->addLayout(cabecalho);

    // The client block's callbacks are wrapped, not copied: this card's own ones are looked up at
    // each call, so the form may set them after construction.
    cliente_->onClienteSelecionado = [this](const Cliente &c) {
        if (onClienteSelecionado)
            onClienteSelecionado(c);
    };
    cliente_->onRecarregar = [this] {
        if (onRecarregar)
            onRecarregar();
    };
    coluna->addWidget(cliente_);

    // Seller (staff only).
    vendedorCampo_ = new QWidget(this);
    {
        // The whole field, with its label and error lines, sits in one container, so atualizar can
        // hide all of it with a single call when the user is not staff.
        auto *v = new QVBoxLayout(vendedorCampo_);
        v->setContentsMargins(0, 0, 0, 0);
        vendedor_ = combo("cmbVendedor");
        QVBoxLayout *c = campo(v, &PaintedIcons::person, rotulo(tr("Vendedor do pedido *")), vendedor_);
        c->addWidget(
            linhaAjuda(tr("Obrigatorio para usuario staff. O pedido sera enviado com este vendedor.")));
        erroVendedor_ =
            linhaErro(tr("Selecione o vendedor do pedido."), QStringLiteral("erroVendedor")).widget;
        erroSemVendedores_ =
            linhaErro(tr("Nenhum vendedor local disponivel. Sincronize vendedores antes de criar pedidos."),
                      QStringLiteral("erroSemVendedores"))
                .widget;
        c->addWidget(erroVendedor_);
        c->addWidget(erroSemVendedores_);
    }
    coluna->addWidget(vendedorCampo_);

    tabela_ = combo("cmbTabelaPreco");
    {
        QVBoxLayout *c =
            campo(coluna, &PaintedIcons::table, rotulo(tr("Tabela de Preço (opcional)")), tabela_);
        ajudaTabela_ =
            linhaAjuda(tr("Ao alterar a tabela, todos os itens serão recalculados com os novos preços."));
        ajudaTabela_->setObjectName(QStringLiteral("ajudaTabelaPreco"));
        c->addWidget(ajudaTabela_);
        tabelaErp_ = linhaDoErp("tabelaPrecoDoErp");
        c->addWidget(tabelaErp_);
    }

    tipo_ = combo("cmbTipoPedido");
    campo(coluna, &PaintedIcons::category, rotulo(tr("Tipo de pedido *")), tipo_);

    forma_ = combo("cmbFormaPagamento");
    // Left empty because the text depends on the order's type: atualizar fills it in, with the
    // asterisk only while the form is required.
    rotuloForma_ = rotulo(QString());
    rotuloForma_->setObjectName(QStringLiteral("rotuloFormaPagamento"));
    {
        QVBoxLayout *c = campo(coluna, &PaintedIcons::payments, rotuloForma_, forma_);
        erroForma_ =
            linhaErro(tr("Selecione a forma de pagamento."), QStringLiteral("erroFormaPagamento")).widget;
        c->addWidget(erroForma_);
        formaErp_ = linhaDoErp("formaPagamentoDoErp");
        c->addWidget(formaErp_);
    }

    condicao_ = combo("cmbCondicaoPagamento");
    rotuloCondicao_ = rotulo(QString());
    rotuloCondicao_->setObjectName(QStringLiteral("rotuloCondicaoPagamento"));
    {
        QVBoxLayout *c = campo(coluna, &PaintedIcons::creditCard, rotuloCondicao_, condicao_);
        erroCondicao_ =
            linhaErro(tr("Selecione a condição de pagamento."), QStringLiteral("erroCondicaoPagamento"))
                .widget;
        c->addWidget(erroCondicao_);
        condicaoErp_ = linhaDoErp("condicaoPagamentoDoErp");
        c->addWidget(condicaoErp_);
    }

    data_ = new QPushButton(this);
    data_->setObjectName(QStringLiteral("btnDataPedido"));
    data_->setIcon(PaintedIcons::calendar(AppTheme::current().colors.textSecondary));
    data_->setProperty("variant", "outlined");
    data_->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; border-radius: 12px; }"));
    data_->setCursor(Qt::PointingHandCursor);
    campo(coluna, &PaintedIcons::calendar, rotulo(tr("Data do pedido")), data_);

    observacoes_ = new QPlainTextEdit(this);
    observacoes_->setObjectName(QStringLiteral("txtObservacoes"));
    // Room for three lines plus 18 pixels: with a line spacing of 16 the height is 16 * 3 + 18 =
    // 66.
    observacoes_->setFixedHeight(observacoes_->fontMetrics().lineSpacing() * 3 + 18);
    campo(coluna, &PaintedIcons::note, rotulo(tr("Observações")), observacoes_);

    // The combos listen to activated, which Qt emits when the user picks a row, even the current
    // one again, and not when code sets the index. Here the row is the position in
    // dados_.vendedores, since this combo has no extra rows.
    connect(vendedor_, &QComboBox::activated, this, [this](int i) {
        if (onVendedorChanged && i >= 0 && i < dados_.vendedores.size())
            onVendedorChanged(dados_.vendedores[i]);
    });
    connect(tabela_, &QComboBox::activated, this, [this](int i) {
        if (!onTabelaPrecoChanged)
            return;
        // The ERP's own table comes first, then "Sem tabela", then this computer's tables.
        if (!dados_.tabelaDoErpOferecida.isEmpty()) {
            if (i == 0) {
                // The ERP's table, chosen again while it is the choice: nothing to reprice.
                if (dados_.tabelaDoErp.isEmpty() && onTabelaDoErpEscolhida)
                    onTabelaDoErpEscolhida();
                return;
            }
            // Drops the ERP's row so that the rest counts as it does without it. With that row,
            // row 3 becomes 2 and gives tabelasPreco[1]; row 1 becomes 0, "Sem tabela", and goes
            // out as nullopt.
            --i;
        }
        onTabelaPrecoChanged(i <= 0 || i > dados_.tabelasPreco.size()
                                 ? std::nullopt
                                 : std::optional(dados_.tabelasPreco[i - 1]));
    });
    // Relies on the fixed order filled in by atualizar: row 0 is VENDA and row 1 is BONIFICAÇÃO.
    connect(tipo_, &QComboBox::activated, this, [this](int i) {
        if (onTipoPedidoChanged)
            onTipoPedidoChanged(i == 1 ? TipoPedido::bonificacao : TipoPedido::venda);
    });
    connect(forma_, &QComboBox::activated, this, [this](int i) {
        if (!onFormaPagamentoChanged)
            return;
        // A bonus order's combo holds the single row "Não aplicável" and no ERP row, even if
        // formaDoErp is set. Without this test its row 0 would be taken for the ERP's form.
        const bool bonificacao = dados_.tipoPedido == TipoPedido::bonificacao;
        // The ERP's form comes first while it is the order's: choosing it keeps it.
        if (!bonificacao && !dados_.formaDoErp.isEmpty()) {
            if (i == 0)
                return;
            --i;
        }
        onFormaPagamentoChanged(bonificacao || i < 0 || i >= dados_.formasPagamento.size()
                                    ? std::nullopt
                                    : std::optional(dados_.formasPagamento[i]));
    });
    connect(condicao_, &QComboBox::activated, this, [this](int i) {
        // Same shift as for the form: with the ERP's condition first, row 1 gives
        // condicoesPagamento[0]. Bonus and cash need no test here, because atualizar disables the
        // combo for them.
        if (!dados_.condicaoDoErp.isEmpty()) {
            if (i == 0)
                return;
            --i;
        }
        if (onCondicaoPagamentoChanged && i >= 0 && i < dados_.condicoesPagamento.size())
            onCondicaoPagamentoChanged(dados_.condicoesPagamento[i]);
    });
    connect(data_, &QPushButton::clicked, this, &PedidoDadosWidget::escolherData);
    connect(observacoes_, &QPlainTextEdit::textChanged, this, [this] {
        // The notes are the one value the card writes into its own snapshot, before telling the
        // owner. Any later atualizar then compares the editor with what was typed and not with an
        // older text.
        dados_.observacoes = observacoes_->toPlainText();
        if (onObservacoesChanged)
            onObservacoesChanged(dados_.observacoes);
    });
    atualizar();
}

// The plural depends on the number of instalments: "Boleto" with 1 gives "Boleto (1 parcela)" and
// with 3 gives "Boleto (3 parcelas)".
QString PedidoDadosWidget::textoCondicao(const CondicaoPagamento &c) {
    return QStringLiteral("%1 (%2 parcela%3)")
        .arg(c.descricao)
        .arg(c.parcelas)
        .arg(c.parcelas > 1 ? "s" : "");
}

void PedidoDadosWidget::setDados(const Dados &dados) {
    dados_ = dados;
    atualizar();
}

void PedidoDadosWidget::atualizar() {
    const Dados &d = dados_;
    // Has to come first: it only stores the mark, and the setDados call after it is what redraws
    // the client block.
    cliente_->setClienteDoErp(d.clienteDoErp);
    cliente_->setDados(d.cliente, d.clientes, d.podeEditar && !d.origemRota, d.origemRota);

    vendedorCampo_->setVisible(d.isStaff);
    {
        // The blocker keeps the combo from announcing index changes while it is emptied and
        // refilled, until the end of the block. The other combos below are rebuilt the same way.
        const QSignalBlocker bloqueio(vendedor_);
        vendedor_->clear();
        int atual = -1;
        for (int i = 0; i < d.vendedores.size(); ++i) {
            vendedor_->addItem(d.vendedores[i].nome);
            // The chosen seller needs an id, or else it would match a listed seller whose id is
            // also unset. The first match wins, and without one the index stays -1 and the combo
            // shows no choice.
            if (atual < 0 && d.vendedor && d.vendedor->id && d.vendedores[i].id == d.vendedor->id)
                atual = i;
        }
        vendedor_->setCurrentIndex(atual);
        vendedor_->setEnabled(d.podeEditar);
    }
    // Follows the seller in the snapshot, not the row found. With no sellers and none chosen, both
    // messages show.
    erroVendedor_->setVisible(!d.vendedor);
    erroSemVendedores_->setVisible(d.vendedores.isEmpty());

    {
        const QSignalBlocker bloqueio(tabela_);
        tabela_->clear();
        // The table only the ERP names, while the order holds it: first, and the choice while the
        // seller picks none in its place; "Sem tabela" gives it up for none.
        const bool doErp = !d.tabelaDoErpOferecida.isEmpty();
        if (doErp)
            tabela_->addItem(d.tabelaDoErpOferecida);
        tabela_->addItem(tr("Sem tabela (preço normal)"));
        // primeira is the row of tabelasPreco[0]: 2 after the ERP's table and "Sem tabela",
        // otherwise 1. The start row is the ERP's table while it is the choice, or "Sem tabela". A
        // match moves it to i + primeira, so with the ERP's row tabelasPreco[1] shows at row 3,
        // and atual < primeira then means that no match was found yet.
        const int primeira = doErp ? 2 : 1;
        int atual = doErp && d.tabelaDoErp.isEmpty() ? 1 : 0;
        for (int i = 0; i < d.tabelasPreco.size(); ++i) {
            tabela_->addItem(d.tabelasPreco[i].nome);
            if (d.tabelaPreco && d.tabelaPreco->id && d.tabelasPreco[i].id == d.tabelaPreco->id &&
                atual < primeira)
                atual = i + primeira;
        }
        tabela_->setCurrentIndex(atual);
        tabela_->setEnabled(d.podeEditar);
    }
    ajudaTabela_->setVisible(d.temItens);
    // tabelaDoErp is set while the ERP's table is the current choice, whereas tabelaDoErpOferecida
    // only gives it a row. After another table is picked the row can stay while this line goes.
    tabelaErp_->setVisible(!d.tabelaDoErp.isEmpty());

    {
        const QSignalBlocker bloqueio(tipo_);
        tipo_->clear();
        tipo_->addItem(QStringLiteral("VENDA"));
        tipo_->addItem(QString::fromUtf8("BONIFICAÇÃO"));
        const int atual = d.tipoPedido == TipoPedido::bonificacao ? 1 : 0;
        QFont negrito = tipo_->font();
        negrito.setBold(true);
        // Marks the current type in bold inside the open list. The clear above removed the mark of
        // the previous type along with its row.
        tipo_->setItemData(atual, negrito, Qt::FontRole);
        tipo_->setCurrentIndex(atual);
        tipo_->setEnabled(d.podeEditar);
    }

    const bool bonificacao = d.tipoPedido == TipoPedido::bonificacao;
    rotuloForma_->setText(bonificacao ? tr("Forma de pagamento") : tr("Forma de pagamento *"));
    // The row to show, or unset when the form is still missing; the error line below depends on
    // it.
    std::optional<int> formaMostrada;
    {
        const QSignalBlocker bloqueio(forma_);
        forma_->clear();
        if (bonificacao) {
            forma_->addItem(tr("Não aplicável (Bonificação)"));
            forma_->setCurrentIndex(0);
        } else {
            const bool doErp = !d.formaDoErp.isEmpty();
            if (doErp)
                forma_->addItem(d.formaDoErp);
            for (const FormaPagamento &f : d.formasPagamento)
                forma_->addItem(f.descricao);
            formaMostrada = PagamentoListas::formaSelecionadaNaLista(d.formaPagamento, d.formasPagamento);
            // The position found counts from the first local form, so the ERP's row moves it down
            // by one: position 1 becomes row 2. With no local match the ERP's form at row 0 is the
            // choice, and with neither the combo stays blank at -1.
            if (formaMostrada && doErp)
                ++*formaMostrada;
            else if (doErp)
                formaMostrada = 0;
            forma_->setCurrentIndex(formaMostrada.value_or(-1));
        }
        forma_->setEnabled(d.podeEditar);
    }
    erroForma_->setVisible(!bonificacao && !formaMostrada);
    formaErp_->setVisible(!bonificacao && !d.formaDoErp.isEmpty());

    const bool dinheiro = PagamentoListas::formaEmDinheiro(d.formaPagamento);
    // Bonus and cash orders take no payment condition: the combo shows one explanatory row and is
    // disabled even when the order can be edited. For a bonus order that still carries a cash
    // form, the bonus text wins.
    const bool naoAplica = bonificacao || dinheiro;
    rotuloCondicao_->setText(naoAplica ? tr("Condição de pagamento") : tr("Condição de pagamento *"));
    std::optional<int> condicaoMostrada;
    {
        const QSignalBlocker bloqueio(condicao_);
        condicao_->clear();
        if (naoAplica) {
            condicao_->addItem(dinheiro && !bonificacao ? tr("À vista (Dinheiro)")
                                                        : tr("Não aplicável (Bonificação)"));
            condicao_->setCurrentIndex(0);
            condicao_->setEnabled(false);
        } else {
            const bool doErp = !d.condicaoDoErp.isEmpty();
            if (doErp)
                condicao_->addItem(d.condicaoDoErp);
            for (const CondicaoPagamento &c : d.condicoesPagamento)
                condicao_->addItem(textoCondicao(c));
            condicaoMostrada =
                PagamentoListas::condicaoSelecionadaNaLista(d.condicaoPagamento, d.condicoesPagamento);
            // Same rule as for the form: a local match moves down one row after the ERP's, which
            // is otherwise the choice itself.
            if (condicaoMostrada && doErp)
                ++*condicaoMostrada;
            else if (doErp)
                condicaoMostrada = 0;
            condicao_->setCurrentIndex(condicaoMostrada.value_or(-1));
            condicao_->setEnabled(d.podeEditar);
        }
    }
    // A form only the ERP names carries its own terms: the save asks no condition of it.
    const bool formaDoErp = !bonificacao && !d.formaDoErp.isEmpty();
    // So an order with the ERP's form and no condition leaves the combo blank at -1 without an
    // error, while the same blank combo with a local form other than cash shows it.
    erroCondicao_->setVisible(!naoAplica && !condicaoMostrada && !formaDoErp);
    condicaoErp_->setVisible(!naoAplica && !d.condicaoDoErp.isEmpty());

    data_->setText(d.dataPedido.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    data_->setEnabled(d.podeEditar);

    // Setting the text again would send the cursor to the start and clear the undo history, so a
    // setDados that brings back what was just typed must leave the editor alone. When the text
    // does differ, the blocker keeps it from being reported as the user's edit.
    if (observacoes_->toPlainText() != d.observacoes) {
        const QSignalBlocker bloqueio(observacoes_);
        observacoes_->setPlainText(d.observacoes);
    }
    observacoes_->setReadOnly(!d.podeEditar);
    observacoes_->setEnabled(d.podeEditar);
}

QDialog *PedidoDadosWidget::pickerAberto() const {
    // picker_ holds whichever of the two dialogs came last. Being a QPointer it is null once the
    // dialog is deleted, and isVisible leaves out one that is closed but not yet deleted.
    return picker_ && picker_->isVisible() ? picker_.data() : nullptr;
}

void PedidoDadosWidget::escolherData() {
    if (!dados_.podeEditar || (picker_ && picker_->isVisible()))
        return;
    // Read once, so that the opening date and the last allowed date come from the same moment even
    // around midnight.
    const QDateTime agora = clock_.now();
    // A stored date after now would open outside the range: it opens at today.
    auto *dialog =
        new DataPedidoDialog(qMin(dados_.dataPedido, agora).date(), QDate(2020, 1, 1), agora.date(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    picker_ = dialog;
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The date is copied while the dialog still exists, since it deletes itself on closing.
        // The queued call opens the time dialog from the event loop, after the date dialog has
        // finished closing, and Qt drops it if this widget is destroyed first.
        const QDate data = dialog->data();
        QMetaObject::invokeMethod(
            this, [this, data] { escolherHora(data); }, Qt::QueuedConnection);
    });
    dialog->open();
}

// Second step of the choice, opened at the time the order has now. Nothing is reported until this
// dialog is accepted, so cancelling it also discards the date just picked.
void PedidoDadosWidget::escolherHora(QDate data) {
    auto *dialog = new TimePickerDialog(dados_.dataPedido.time(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    picker_ = dialog;
    connect(dialog, &QDialog::accepted, this, [this, dialog, data] {
        const QTime hora = dialog->time();
        // Date and time go out as one value with the seconds set to zero. The button keeps its old
        // text until the owner answers with setDados.
        if (onDataPedidoChanged)
            onDataPedidoChanged(QDateTime(data, QTime(hora.hour(), hora.minute(), 0)));
    });
    dialog->open();
}
