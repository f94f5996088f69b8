// The order form's state, its end: the checks and look-ups before a save, the save, the
// finalisation and the leave rule.
#include "modules/order/OrderFormController.h"

#include "database/DatabaseHelper.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "modules/order/PagamentoListas.h"
#include "modules/order/PedidoAcaoDoVendedor.h"
#include "modules/order/PedidoClienteSnapshot.h"
#include "modules/order/PedidoGravacao.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "platform/Clock.h"
#include "providers/AppStateProvider.h"
#include "shared/errors/PlainError.h"

#include <QDebug>
#include <QSignalBlocker>

// ---- Before a save ----

void OrderFormController::revalidarReferenciasPedido() {
    // Reads the chosen records again just before the save, because a synchronisation may have
    // replaced or removed their rows. A missing record ends the save with a PlainError; records
    // already read again stay replaced.
    if (!clienteSelecionado_ || !clienteSelecionado_->id)
        throw PlainError(tr("Selecione o cliente antes de salvar o pedido."));
    // The local id is tried first, then idPessoa, which can still find the client when its row was
    // stored again under another local id.
    std::optional<Cliente> cliente = database_.getCliente(*clienteSelecionado_->id);
    if (!cliente && clienteSelecionado_->idPessoa)
        cliente = database_.getClienteByIdPessoa(*clienteSelecionado_->idPessoa);
    if (!cliente || !cliente->id)
        throw PlainError(
            tr("Cliente selecionado nao existe mais no banco local. Sincronize e tente novamente."));
    // The whole record is replaced, so the client id, idPessoa and snapshot that salvarPedido
    // writes come from the row as it is now.
    clienteSelecionado_ = cliente;

    // A price table is looked up by its local id alone, so once that row is gone the seller must
    // choose again.
    if (tabelaPrecoSelecionada_ && tabelaPrecoSelecionada_->id) {
        const std::optional<TabelaPreco> tabela = database_.getTabelaPreco(*tabelaPrecoSelecionada_->id);
        if (!tabela)
            throw PlainError(tr(
                "Tabela de preco selecionada nao existe mais no banco local. Selecione a tabela novamente."));
        tabelaPrecoSelecionada_ = tabela;
    }
    const std::optional<qint64> filial = codFilialSelecionada();
    // A form without a local id is not looked up and stays as chosen. Otherwise idForma is the
    // second way in: if row 7 with idForma 3 is gone and the look-up finds row 19 for that
    // idForma, the order is saved with 19.
    if (formaPagamentoSelecionada_ && formaPagamentoSelecionada_->id) {
        std::optional<FormaPagamento> forma = database_.getFormaPagamento(*formaPagamentoSelecionada_->id);
        if (!forma && formaPagamentoSelecionada_->idForma)
            forma = database_.getFormaPagamentoByIdForma(*formaPagamentoSelecionada_->idForma, filial);
        if (!forma)
            throw PlainError(tr("Forma de pagamento selecionada nao existe mais no banco local. Selecione a "
                                "forma novamente."));
        formaPagamentoSelecionada_ = forma;
    }
    if (condicaoPagamentoSelecionada_ && condicaoPagamentoSelecionada_->id) {
        std::optional<CondicaoPagamento> condicao =
            database_.getCondicaoPagamento(*condicaoPagamentoSelecionada_->id);
        if (!condicao && condicaoPagamentoSelecionada_->idCondicao)
            condicao = database_.getCondicaoPagamentoByIdCondicao(*condicaoPagamentoSelecionada_->idCondicao,
                                                                  filial);
        if (!condicao)
            throw PlainError(tr("Condicao de pagamento selecionada nao existe mais no banco local. Selecione "
                                "a condicao novamente."));
        condicaoPagamentoSelecionada_ = condicao;
        // This can clear the condition when the offered list does not have it, so salvarPedido
        // tests for a missing condition after this method, not before.
        realinharCondicaoSelecionadaComListaDisponivel();
    }
}

// Finds the stored row for the store by local id, then by trimmed code, then by being the one
// store there is. The returned store always has an id; otherwise a PlainError is thrown.
Loja OrderFormController::resolverLojaPersistida(const Loja &loja) {
    std::optional<Loja> achada = loja.id ? database_.getLoja(*loja.id) : std::nullopt;
    if (!achada) {
        const QList<Loja> lojas = database_.getAllLojas();
        const QString codigo = loja.codigo.value_or(QString()).trimmed();
        // A blank code is not searched for, or it would match a store whose own code is blank.
        if (!codigo.isEmpty())
            for (const Loja &l : lojas)
                if (l.codigo && l.codigo->trimmed() == codigo) {
                    achada = l;
                    break;
                }
        if (!achada && lojas.size() == 1)
            achada = lojas.first();
    }
    if (achada && achada->id) {
        // The application state is changed only when the row found has another id than the store
        // passed in.
        if (achada->id != loja.id)
            appState_.setLoja(achada);
        return *achada;
    }
    throw PlainError(tr("Loja selecionada nao existe mais no banco local. Sincronize e tente novamente."));
}

// Finds the stored row for the seller by local id, then by person id. As with the store, the
// result always has an id or a PlainError is thrown.
Vendedor OrderFormController::resolverVendedorPersistido(const Vendedor &vendedor) {
    std::optional<Vendedor> achado = vendedor.id ? database_.getVendedor(*vendedor.id) : std::nullopt;
    const std::optional<qint64> pessoa = idPessoaVendedor(vendedor);
    if (!achado && pessoa)
        achado = database_.getVendedorByPessoa(*pessoa);
    if (achado && achado->id) {
        const bool jaSelecionado = appState_.vendedor() && appState_.vendedor()->id == achado->id;
        // For staff the seller found is always put in the application state; for others just when
        // the state holds none or one with another id.
        if (isStaff_ || !jaSelecionado)
            appState_.setVendedor(achado);
        return *achado;
    }
    throw PlainError(
        tr("Vendedor selecionado nao existe mais no banco local. Sincronize e tente novamente."));
}

// Looks for the person id in the user in memory, then in that user's database row, then in the
// remembered login. None means no source had it, and salvarPedido then refuses the save.
std::optional<qint64> OrderFormController::resolverIdPessoaUsuarioLogado() {
    const std::optional<Usuario> usuario = appState_.usuario();
    if (usuario && usuario->idPessoa)
        return usuario->idPessoa;
    if (usuario && !usuario->usuario.trimmed().isEmpty()) {
        const std::optional<Usuario> row = database_.getUsuarioByUsuario(usuario->usuario);
        if (row && row->idPessoa) {
            // The database row replaces the user in the application state, so that the person id
            // is at hand there for later calls.
            appState_.setUsuarioLogado(row);
            return row->idPessoa;
        }
    }
    try {
        RememberedPivraLoginService lembrado;
        if (const auto login = lembrado.loadValid()) {
            const std::optional<Usuario> row = database_.getUsuarioByUsuario(login->userLogin);
            if (row && row->idPessoa) {
                appState_.setUsuarioLogado(row);
                // This may change the seller and store in the application state. The save under
                // way is not affected, as salvarPedido took its copies of both before calling
                // here.
                appState_.carregarVendedorELoja();
                return row->idPessoa;
            }
        }
    } catch (const std::exception &error) {
        // A remembered login that cannot be read counts as no login, so the caller reports the
        // missing person link instead of a reading error.
        qWarning().noquote() << "⚠️ [ORDER FORM] login lembrado não lido:" << error.what();
    }
    return std::nullopt;
}

// ---- Saving ----

bool OrderFormController::podeAgirSobreArmazenado(PedidoAcaoDoVendedor::Acao acao) {
    const std::optional<Pedido> &carregado = argumentos_.pedido;
    if (!carregado || !carregado->id)
        return true; // a new order is the form's alone
    const PedidoAcaoDoVendedor::Juizo juizo = PedidoAcaoDoVendedor::julgar(database_, *carregado->id, acao);
    if (juizo.permitida())
        return true;
    mostrarComoArmazenado(juizo.recusa, juizo.armazenado);
    return false;
}

void OrderFormController::mostrarComoArmazenado(const QString &recusa,
                                                const std::optional<Pedido> &armazenado) {
    recusadoNoArmazenado_ = true;
    // Comes before the test below, so the seller sees the reason even when there is no stored
    // order to show.
    avisar(recusa, TipoMensagem::aviso, kRecusaMs);
    if (!armazenado)
        return;
    // What the seller typed cannot be kept: the form shows the order as it is now, read-only.
    argumentos_.pedido = armazenado;
    // The choices are emptied before carregarDados, so nothing of the refused edit is left beside
    // what the load brings in.
    clienteSelecionado_.reset();
    clienteDoErp_ = false;
    tabelaPrecoSelecionada_.reset();
    formaPagamentoSelecionada_.reset();
    condicaoPagamentoSelecionada_.reset();
    itens_.clear();
    ++versaoItens_;
    observacoes_.clear();
    {
        // Listeners of valores_ hear nothing while the form is half reset. The block ends with
        // this scope, so signals work again during carregarDados.
        const QSignalBlocker bloqueio(&valores_);
        valores_.limpar();
    }
    // Both belong to the earlier load. Without estadoCarregado_, temAlteracoesNaoSalvas uses its
    // simpler comparison; without carga_, pagamentoSoNoErp reports nothing held by the ERP alone.
    estadoCarregado_.reset();
    carga_.reset();
    registro_.reset();
    carregarDados(); // the page the seller is on stays
}

// Gives the first reason that stops a save, or ok. A blocked client and a financial pending item
// are returned without a message, so that the caller can ask the seller and call again with
// pendenciaConfirmada true; the other refusals have shown theirs already.
OrderFormController::Verificacao OrderFormController::verificarAntesDeSalvar(bool pendenciaConfirmada) {
    // A text set here ends the check with a DatabaseError before any other test runs.
    if (falhaAntesDeSalvar_)
        throw DatabaseError(*falhaAntesDeSalvar_, 10);
    if (pedidoBloqueadoParaEdicaoViaHadrel()) {
        avisar(motivoSomenteConsulta(), TipoMensagem::aviso, 4000);
        return Verificacao::somenteConsulta;
    }
    // The order as stored now: a run, or the list, may have closed or cancelled it since the load.
    if (!podeAgirSobreArmazenado(PedidoAcaoDoVendedor::Acao::salvar))
        return Verificacao::somenteConsulta;
    if (!clienteSelecionado_) {
        avisar(tr("Selecione um cliente"), TipoMensagem::erro, 4000);
        return Verificacao::semCliente;
    }
    // The confirmation skips both tests. A client that is blocked and also has a pending item is
    // reported as blocked, since that is tested first.
    if (!pendenciaConfirmada) {
        if (clienteSelecionado_->bloqueado)
            return Verificacao::clienteBloqueado;
        if (clienteSelecionado_->temPendenciaFinanceira)
            return Verificacao::pendenciaFinanceira;
    }
    if (clientes_.isEmpty()) {
        avisar(tr("É necessário vincular pelo menos um cliente à loja antes de criar um pedido"),
               TipoMensagem::aviso, 4000);
        return Verificacao::semClientes;
    }
    if (itens_.isEmpty()) {
        avisar(tr("Adicione pelo menos um item ao pedido"), TipoMensagem::erro, 4000);
        return Verificacao::semItens;
    }
    // Goes through the fields by index from 0 to kCampos - 1, so the values of Campo must stay
    // consecutive. The first refused field gives the message.
    for (int i = 0; i < PedidoValoresTextos::kCampos; ++i) {
        const QString motivo = valores_.motivoRecusa(PedidoValoresTextos::Campo(i));
        if (!motivo.isEmpty()) {
            avisar(motivo, TipoMensagem::erro, 4000);
            return Verificacao::valorRecusado;
        }
    }
    return Verificacao::ok;
}

// Settles seller and store, reads the references again, calculates the values, writes the order
// and then tells the listeners. Returns the stored id, or none after a failure that was shown to
// the seller. The tests for items and typed values are in verificarAntesDeSalvar and are not
// repeated here, so that must run first.
std::optional<qint64> OrderFormController::salvarPedido() {
    setSalvando(true);
    try {
        // Staff save for the seller picked in the form; anyone else saves for the seller of the
        // session.
        const std::optional<Vendedor> vendedorEscolhido =
            isStaff_ ? vendedorSelecionado_ : appState_.vendedor();
        const std::optional<Loja> lojaEscolhida = appState_.loja();
        if (isStaff_ && vendedores_.isEmpty())
            throw PlainError(
                tr("Usuario staff nao pode criar pedido sem vendedor local. Sincronize os vendedores "
                   "antes de fazer pedidos."));
        if (!vendedorEscolhido)
            throw PlainError(tr("Selecione o vendedor do pedido."));
        if (!lojaEscolhida)
            throw PlainError(tr("Selecione uma loja"));
        const std::optional<qint64> pessoaVendedor = idPessoaVendedor(*vendedorEscolhido);
        if (!pessoaVendedor)
            throw PlainError(
                tr("Vendedor selecionado sem idPessoa do Hadrel. Sincronize os vendedores antes de "
                   "salvar o pedido."));
        // A seller may save just under their own person id: user 120 with seller 120 goes on, user
        // 120 with seller 121 is refused. Staff skip this because they save for others.
        if (!isStaff_) {
            const std::optional<qint64> pessoaUsuario = resolverIdPessoaUsuarioLogado();
            if (!pessoaUsuario)
                throw PlainError(
                    tr("Usuario sem vinculo com pessoa/vendedor do Hadrel. Faca login novamente apos "
                       "vincular o usuario no Pivra/Drevant."));
            if (*pessoaUsuario != *pessoaVendedor)
                throw PlainError(tr("Vendedor selecionado nao pertence ao usuario logado. Refaca o login e "
                                    "sincronize os vendedores."));
        }
        // These calls can change the application state, so they come after the person checks: a
        // seller refused above is never put there.
        const Vendedor vendedor = resolverVendedorPersistido(*vendedorEscolhido);
        const Loja loja = resolverLojaPersistida(*lojaEscolhida);
        revalidarReferenciasPedido();
        // The branch comes from the store row just resolved, whose code may be newer than that of
        // the store in memory.
        const std::optional<qint64> filial = SyncPedidosUtils::codFilialFromLojaCodigo(loja.codigo);
        if (!filial)
            throw PlainError(
                tr("A loja selecionada não tem código de filial (Hadrel). Sincronize as lojas antes de "
                   "salvar o pedido."));
        const bool bonificacao = tipoPedido_ == TipoPedido::bonificacao;
        // A payment form or condition the ERP gave that this computer has no row for stays as the
        // ERP gave it, while the seller chooses none in its place.
        const PagamentoSoNoErp soNoErp = pagamentoSoNoErp();
        if (!bonificacao && !formaPagamentoSelecionada_ && !soNoErp.forma)
            throw PlainError(tr("Forma de pagamento é obrigatória para pedidos de venda"));
        // A form known to the ERP alone also lifts the need for a condition, because this computer
        // cannot tell whether that form takes one. A bonus order needs neither.
        if (!bonificacao && !condicaoPagamentoSelecionada_ && !soNoErp.forma && !soNoErp.condicao &&
            !PagamentoListas::formaEmDinheiro(formaPagamentoSelecionada_))
            throw PlainError(tr("Condição de pagamento é obrigatória para pedidos de venda"));

        using Campo = PedidoValoresTextos::Campo;
        // The flags tell whether the percentage fields hold text, which the numbers alone would
        // not show: an empty field and a typed 0 are different input.
        const PedidoGravacao::Valores v = PedidoGravacao::calcularValores(
            itens_, valores_.ajustes(), !valores_.texto(Campo::descontoPercentual).trimmed().isEmpty(),
            !valores_.texto(Campo::acrescimoPercentual).trimmed().isEmpty());

        const std::optional<Pedido> &armazenado = argumentos_.pedido;
        const QDateTime agora = clock_.now();
        // The order is built from blank, not from a copy of the stored one. A field added to
        // Pedido must be set here, from armazenado where the form does not edit it, or an edit
        // reaches gravar with the default value.
        Pedido p;
        p.id = armazenado ? armazenado->id : std::nullopt;
        p.codigo = armazenado ? armazenado->codigo : std::nullopt;
        // An edited order keeps its code; a new one is made when there is none or it is blank. The
        // number in it is the seller's idPessoa, or the local id without one: idPessoa 120 and id
        // 4 give 120. geradorCodigo_, when set, is passed on to gerarCodigo.
        if (!p.codigo || p.codigo->trimmed().isEmpty()) {
            const qint64 numero = vendedor.idPessoa ? *vendedor.idPessoa : vendedor.id.value_or(0);
            p.codigo = geradorCodigo_ ? Pedido::gerarCodigo(numero, dataPedido_, *geradorCodigo_)
                                      : Pedido::gerarCodigo(numero, dataPedido_);
        }
        // These ids can be read without a test: both resolvers return rows with an id, and
        // revalidarReferenciasPedido throws for a client without one.
        p.idVendedor = *vendedor.id;
        p.idLoja = *loja.id;
        p.codFilial = filial;
        p.idCliente = *clienteSelecionado_->id;
        p.idTabelaPreco = tabelaPrecoSelecionada_ ? tabelaPrecoSelecionada_->id : std::nullopt;
        p.semTabelaPreco = semTabelaPreco_;
        // The route the form was opened with wins over the stored one, which is kept when the form
        // got none.
        p.idRota = argumentos_.idRota ? argumentos_.idRota : (armazenado ? armazenado->idRota : std::nullopt);
        p.idForma = formaPagamentoSelecionada_ ? formaPagamentoSelecionada_->id : std::nullopt;
        p.idCondicao = condicaoPagamentoSelecionada_ ? condicaoPagamentoSelecionada_->id : std::nullopt;
        p.dataPedido = dataPedido_;
        p.valorTotal = v.valorTotal;
        p.subtotal = v.subtotal;
        p.desconto = v.desconto;
        p.descontoPercentual = v.descontoPercentual;
        p.acrescimo = v.acrescimo;
        p.acrescimoPercentual = v.acrescimoPercentual;
        p.frete = v.frete;
        p.seguro = v.seguro;
        p.outrasDespesas = v.outrasDespesas;
        const QString notas = observacoes_.trimmed();
        // Blank notes are stored as none, and temAlteracoesNaoSalvas reads none as empty text, so
        // notes of spaces do not count as a change.
        p.observacoes = notas.isEmpty() ? std::nullopt : std::optional(notas);
        p.status = PedidoGravacao::statusAoSalvar(armazenado);
        p.tipo = tipoPedido_;
        // An edit keeps the creation date. A new order has no synchronisation time yet.
        p.dataCriacao = armazenado ? armazenado->dataCriacao : agora;
        p.ultimaSincronizacao = armazenado ? std::optional(agora) : std::nullopt;
        // Set on every save, since what is being written now has not been sent.
        p.sincronizado = false;
        // The ERP's own identifiers are carried over so that an edited order stays tied to the one
        // the ERP already has.
        p.idPedVendaHadrel = armazenado ? armazenado->idPedVendaHadrel : std::nullopt;
        p.codPedVendaHadrel = armazenado ? armazenado->codPedVendaHadrel : std::nullopt;
        p.idPessoaCliente = clienteSelecionado_->idPessoa;
        p.semMotivo();
        p.clienteSnapshot = PedidoClienteSnapshot::fromCliente(*clienteSelecionado_);
        p.servidorUpdatedAt = armazenado ? armazenado->servidorUpdatedAt : std::nullopt;
        p.alteradoViaErp = false;

        const Pedido gravado = PedidoGravacao::gravar(database_, p, itens_, carga_);
        // A later save of the same form goes over this one.
        if (gravado.id)
            carga_ = PedidoGravacao::Carga::semLado(gravado, database_.getPedidoItensByPedido(*gravado.id));
        if (argumentos_.onSaved)
            argumentos_.onSaved(gravado);
        avisar(tr("Pedido salvo com sucesso!"), TipoMensagem::sucesso, 4000);
        // The saving state ends before the signal, so a listener that closes or reuses the form
        // does not find it still saving.
        setSalvando(false);
        emit salvo(gravado);
        return gravado.id;
    } catch (const AcaoRecusada &recusa) {
        // Met inside the write's own transaction: nothing was written.
        setSalvando(false);
        // Drops what was typed and loads the stored order, unlike the handlers below, which leave
        // the form as it is for another try.
        mostrarComoArmazenado(recusa.message(), recusa.armazenado());
        return std::nullopt;
    } catch (const PlainError &error) {
        qWarning().noquote() << "❌ [ORDER FORM] pedido não salvo:" << error.message();
        avisar(tr("Erro ao salvar pedido: ") + error.textForm(), TipoMensagem::erro, 4000);
    } catch (const std::exception &error) {
        qWarning().noquote() << "❌ [ORDER FORM] pedido não salvo:" << error.what();
        avisar(tr("Erro ao salvar pedido: ") + QString::fromUtf8(error.what()), TipoMensagem::erro, 4000);
    }
    // Reached from the two handlers above that do not return; the other ways out end the saving
    // state themselves.
    setSalvando(false);
    return std::nullopt;
}

// Marks a saved order as finalised. It works from the stored row and the form's payment choices,
// not from the items or values on screen, so it must follow a successful save. False means the
// seller has been told why.
bool OrderFormController::finalizarPedidoSalvo(qint64 idPedido) {
    const QDateTime agora = clock_.now();
    const std::optional<qint64> forma =
        formaPagamentoSelecionada_ ? formaPagamentoSelecionada_->id : std::nullopt;
    const std::optional<qint64> condicao =
        condicaoPagamentoSelecionada_ ? condicaoPagamentoSelecionada_->id : std::nullopt;
    const std::optional<QString> snapshot =
        clienteSelecionado_ ? PedidoClienteSnapshot::fromCliente(*clienteSelecionado_) : std::nullopt;
    try {
        // Judged on the order as stored in the transaction that writes it: a run or the list may
        // have changed it since the save. A cancellation stands until a run sends it, and an order
        // the ERP closed or cancelled is the ERP's: finalising never turns either back.
        const Pedido pedido = database_.database()->transaction([&] {
            // Reads and judges the order in one step; a refusal leaves the transaction as
            // AcaoRecusada and is shown as a warning below.
            Pedido p = PedidoAcaoDoVendedor::armazenadoParaEscrever(database_, idPedido,
                                                                    PedidoAcaoDoVendedor::Acao::finalizar);
            p.status = QStringLiteral("finalizado");
            p.ultimaSincronizacao = agora;
            p.sincronizado = false;
            p.alteradoViaErp = false;
            // An empty choice does not erase the stored one, which matters when the order was
            // saved without a form or condition in the form's own state.
            if (forma)
                p.idForma = forma;
            if (condicao)
                p.idCondicao = condicao;
            // The snapshot taken at the save is kept; the one made here just fills a gap.
            if (!p.clienteSnapshot)
                p.clienteSnapshot = snapshot;
            database_.updatePedido(p);
            return p;
        });
        // Sent after the transaction has returned, so a listener that reads the order finds it
        // finalised.
        emit finalizado(pedido);
        return true;
    } catch (const AcaoRecusada &recusa) {
        avisar(recusa.message(), TipoMensagem::aviso, 4000);
        return false;
    } catch (const std::exception &error) {
        // The form is already closed as saved: the seller must not believe it was finalised.
        qWarning().noquote() << "❌ [ORDER FORM] pedido não finalizado:" << error.what();
        avisar(tr("Erro ao finalizar pedido: ") + QString::fromUtf8(error.what()), TipoMensagem::erro, 4000);
        return false;
    }
}

// Tells whether the form and the condition are known just from what was sent: the loaded order has
// no local id for it, the sent data has one, and the seller has chosen none. Choosing a form turns
// its flag off, and the usual rules of salvarPedido apply again.
OrderFormController::PagamentoSoNoErp OrderFormController::pagamentoSoNoErp() const {
    PagamentoSoNoErp soNoErp;
    if (!carga_)
        return soNoErp;
    // What was sent, read once when the form loaded.
    const Pedido &carregado = carga_->pedido();
    const PedidoGravacao::Carga::PagamentoEnviado &enviado = carga_->pagamentoEnviado();
    soNoErp.forma = !carregado.idForma && enviado.forma && !formaPagamentoSelecionada_;
    soNoErp.condicao = !carregado.idCondicao && enviado.condicao && !condicaoPagamentoSelecionada_;
    return soNoErp;
}

// Decides whether leaving the form would lose something. An order that is read-only has nothing to
// lose; a new one counts as changed once it has an item or a client.
bool OrderFormController::temAlteracoesNaoSalvas() const {
    if (pedidoBloqueadoParaEdicaoViaHadrel())
        return false;
    const std::optional<Pedido> &armazenado = argumentos_.pedido;
    if (!armazenado)
        return !itens_.isEmpty() || clienteSelecionado_.has_value();
    // Compares against the state taken at the load, so a value changed and then put back does not
    // count as a change.
    if (estadoCarregado_)
        return estadoEditavel() != *estadoCarregado_;
    // The load did not end: whatever the form holds may differ from what is stored.
    return !itens_.isEmpty() || !clienteSelecionado_ || clienteSelecionado_->id != armazenado->idCliente ||
           observacoes_.trimmed() != armazenado->observacoes.value_or(QString());
}

// Gives what the seller can edit as a list compared position by position. A new editable field
// must be added here, or a change to it alone goes unnoticed when the seller leaves.
QVariantList OrderFormController::estadoEditavel() const {
    const auto id = [](const auto &escolha) {
        return escolha && escolha->id ? QVariant(*escolha->id) : QVariant();
    };
    // An absent number becomes an invalid QVariant and not 0, to keep an empty adjustment apart
    // from a typed zero.
    const auto numero = [](const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); };
    const auto idErp = [](const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(); };
    using Campo = PedidoValoresTextos::Campo;
    const PedidoCalculosHelper::AjustesPedido a = valores_.ajustes();
    // Forms and conditions are listed by local id and by ERP id, because a form made from an
    // authorisation has no local id: two of those would look the same without idForma.
    QVariantList estado{
        id(clienteSelecionado_),
        id(tabelaPrecoSelecionada_),
        semTabelaPreco_,
        id(formaPagamentoSelecionada_),
        formaPagamentoSelecionada_ ? idErp(formaPagamentoSelecionada_->idForma) : QVariant(),
        id(condicaoPagamentoSelecionada_),
        condicaoPagamentoSelecionada_ ? idErp(condicaoPagamentoSelecionada_->idCondicao) : QVariant(),
        id(vendedorSelecionado_),
        static_cast<int>(tipoPedido_),
        dataPedido_,
        observacoes_.trimmed(),
        numero(a.descontoPercentual),
        numero(a.descontoValor),
        numero(a.acrescimoPercentual),
        numero(a.acrescimoValor),
        a.frete,
        a.seguro,
        a.outrasDespesas,
        // Whether a % field holds text decides how the save stores its percentage.
        valores_.texto(Campo::descontoPercentual).trimmed().isEmpty(),
        valores_.texto(Campo::acrescimoPercentual).trimmed().isEmpty(),
    };
    // The items go last because their number varies; adding or removing one changes the length of
    // the list, and moving one changes the order.
    for (const PedidoItem &item : itens_)
        estado.append(item.toMap());
    return estado;
}
