#include "modules/sync/services/SyncPedidosEnviarApi.h"

#include "database/DatabaseHelper.h"
#include "database/modules/DatabaseRecusados.h"
#include "modules/auth/services/RememberedPivraLoginService.h"
#include "modules/order/PedidoCalculosHelper.h"
#include "modules/sync/services/SyncClientesApi.h"
#include "modules/sync/services/SyncPedidosClientesDoErp.h"
#include "modules/sync/services/SyncPedidosEnviarComum.h"
#include "modules/sync/services/SyncPedidosUtils.h"
#include "modules/sync/services/SyncRecusas.h"
#include "services/DrevantApiService.h"
#include "shared/errors/DrevantReauthRequiredException.h"
#include "shared/errors/PlainError.h"
#include "utils/DateTimeCodec.h"
#include "utils/LogText.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The order upload: which orders go, the checks and repairs each passes before it is sent, and
// the products' ERP ids.

using Api = SyncPedidosEnviarApi;
using namespace pedidosenviar;

namespace {

// Why an order is not sent now. A refusal is recorded on the order; an order passed over
// keeps its row and waits for the next run.
struct Passado {};

// An order the checks here keep back (client blocked or without its ERP person id, another
// seller's order): it is not sent and waits, with the reason, for a correction here or for its
// client. The server never saw it: the run names it but counts no refusal.
// `tipo`: a correction to make here, or a client the ERP blocks (only the office lifts that).
class RecusaAntesDoEnvio : public PlainError {
public:
    RecusaAntesDoEnvio(const QString &mensagem, TipoMotivo tipo)
        : PlainError(mensagem)
        , tipo(tipo) {}
    TipoMotivo tipo;
};

[[noreturn]] void recusar(const QString &mensagem, TipoMotivo tipo = TipoMotivo::correcao) {
    throw RecusaAntesDoEnvio(mensagem, tipo);
}

// An order held back here, as the home screen's notice words it (`lido` when it cannot be read).
// The record as the notice reads it; `lido()` (which reads the client) only when that fails.
RegistroRecusado retidoComoNoAviso(DatabaseHelper &db, qint64 id,
                                   const std::function<RegistroRecusado()> &lido) {
    try {
        if (const std::optional<RegistroRecusado> registro = DatabaseRecusados::doPedido(*db.database(), id))
            return *registro;
    } catch (const std::exception &e) {
        qWarning("pedido %lld: situação não lida para a mensagem: %s", static_cast<long long>(id),
                 qUtf8Printable(LogText::failure(e)));
    }
    return lido();
}

// An order whose client row is missing is linked to the client the server knows under the
// order's ERP person id, brought and kept here as every client the ERP names is
// (SyncPedidosClientesDoErp, asked once a run). Only the order's id_cliente is written besides.
// A request that failed on the way says so in `falhou`; an answer without the client (the server
// knows none, or answered without "success") is the server's word: the order waits for it.
std::optional<Cliente> repararCliente(DatabaseHelper &db, DrevantApiService &api, const Pedido &pedido,
                                      const Clock &clock, bool &falhou) {
    const qint64 idPessoaCliente = *pedido.idPessoaCliente;
    using Resposta = SyncPedidosClientesDoErp::Resposta;
    const Resposta resposta =
        SyncPedidosClientesDoErp::trazer(db, api, {idPessoaCliente}, clock).value(idPessoaCliente);
    if (resposta == Resposta::falhou)
        falhou = true;
    if (resposta != Resposta::trazido)
        return std::nullopt;
    try {
        const std::optional<Cliente> cliente = db.getClienteByIdPessoa(idPessoaCliente);
        if (!cliente || !cliente->id)
            return std::nullopt;
        db.database()->update(QStringLiteral("UPDATE pedidos SET id_cliente = ? WHERE id = ?"),
                              {*cliente->id, *pedido.id});
        return cliente;
    } catch (const std::exception &e) {
        qWarning("pedido %lld: vínculo do cliente não reparado: %s", static_cast<long long>(*pedido.id),
                 qUtf8Printable(LogText::failure(e)));
        return std::nullopt;
    }
}

// The digits of a text field of a searched client; another kind of value ends the search.
QString digitosDeEntrada(const QJsonObject &entrada, const QString &key) {
    const QJsonValue v = entrada.value(key);
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isString())
        throw Passado{};
    return digitos(v.toString());
}

// The client's ERP person id found on the server by its CNPJ or CPF; the client is written
// (only id_pessoa, id_remoto, ultima_sincronizacao, sincronizado) and read again. Failures
// leave it as it was; a request that failed on the way says so in `falhou`.
Cliente buscarIdPessoaCliente(DatabaseHelper &db, DrevantApiService &api, const Cliente &cliente,
                              const QString &cpf, const QString &cnpj, const Clock &clock, bool &falhou) {
    const bool cpfValido = cpf.size() == 11;
    const bool cnpjValido = cnpj.size() == 14;
    try {
        const QJsonObject answer =
            api.get(QStringLiteral("clientes"), {{QStringLiteral("search"), cnpjValido ? cnpj : cpf},
                                                 {QStringLiteral("limit"), QStringLiteral("5")}});
        const QJsonValue data = answer.value(QStringLiteral("data"));
        if (!sucesso(answer) || !data.isObject())
            return cliente;
        for (const QJsonValue &valor : data.toObject().value(QStringLiteral("clientes")).toArray()) {
            const QJsonObject entrada = valor.toObject();
            const QJsonValue idPessoaValor = entrada.value(QStringLiteral("idPessoaHadrel"));
            std::optional<qint64> idPessoa;
            if (idPessoaValor.isDouble()) {
                const double d = idPessoaValor.toDouble();
                if (std::trunc(d) != d)
                    return cliente;
                idPessoa = static_cast<qint64>(d);
            } else if (!idPessoaValor.isUndefined() && !idPessoaValor.isNull()) {
                return cliente;
            }
            const QString entradaCpf = digitosDeEntrada(entrada, QStringLiteral("cpf"));
            const QString entradaCnpj = digitosDeEntrada(entrada, QStringLiteral("cnpj"));
            const bool confere = cpfValido ? (entradaCpf.size() == 11 && entradaCpf == cpf)
                                           : (cnpjValido && entradaCnpj.size() == 14 && entradaCnpj == cnpj);
            if (!confere || !idPessoa)
                continue;
            std::optional<qint64> idRemoto = Api::_parseIntApi(entrada.value(QStringLiteral("id")));
            if (!idRemoto)
                idRemoto = cliente.idRemoto;
            db.database()->update(QStringLiteral("UPDATE clientes SET id_pessoa = ?, id_remoto = ?, "
                                                 "ultima_sincronizacao = ?, sincronizado = 1 WHERE id = ?"),
                                  {*idPessoa, idRemoto ? QVariant(*idRemoto) : QVariant(),
                                   DateTimeCodec::toIso(clock.now()), *cliente.id});
            return db.getCliente(*cliente.id).value_or(cliente);
        }
    } catch (const Passado &) {
    } catch (const std::exception &e) {
        DrevantReauthRequiredException::rethrowIfReauth(e);
        qWarning("cliente %lld: busca do idPessoa falhou: %s", static_cast<long long>(cliente.id.value_or(0)),
                 qUtf8Printable(LogText::failure(e)));
        falhou = true;
    }
    return cliente;
}

// An order an earlier version saved with item totals off the cent goes as a save would store it
// now (PedidoCalculosHelper::valoresEnviados), and is stored so first, items and order, in one
// transaction: from then on the list, the card and the document read what was sent. Only while
// the row still reads as read; answers whether it wrote.
bool refazerAoCentavo(DatabaseHelper &db, const Pedido &pedido, const QList<PedidoItem> &itens) {
    const bool anterior = std::any_of(itens.cbegin(), itens.cend(), [](const PedidoItem &item) {
        return std::abs(item.valorTotal - PedidoCalculosHelper::recalcularValorTotalItem(
                                              PedidoCalculosHelper::valoresDe(item))) > 1e-6;
    });
    if (!anterior)
        return false;
    const PedidoCalculosHelper::ValoresEnviados v = PedidoCalculosHelper::valoresEnviados(pedido, itens);
    const bool gravado = db.database()->transaction([&] {
        const std::optional<Pedido> atual = db.getPedido(*pedido.id);
        if (!atual || atual->toMap() != pedido.toMap())
            return false;
        Pedido refeito = pedido;
        refeito.subtotal = v.subtotal;
        refeito.desconto = v.desconto;
        refeito.descontoPercentual = v.descontoPercentual;
        refeito.acrescimo = v.acrescimo;
        refeito.acrescimoPercentual = v.acrescimoPercentual;
        refeito.frete = v.frete;
        refeito.seguro = v.seguro;
        refeito.outrasDespesas = v.outrasDespesas;
        refeito.valorTotal = v.valorTotal;
        db.updatePedido(refeito);
        for (qsizetype i = 0; i < itens.size(); ++i) {
            const std::optional<double> desconto = PedidoCalculosHelper::descontoValorAplicado(itens.at(i));
            db.database()->update(
                QStringLiteral("UPDATE pedidos_itens SET valor_total = ?, desconto_valor = ? WHERE id = ?"),
                {v.itens.at(i), desconto ? QVariant(*desconto) : QVariant(), *itens.at(i).id});
        }
        return true;
    });
    if (gravado)
        qInfo("pedido %lld: valores de uma versão anterior refeitos ao centavo antes do envio (total %s)",
              static_cast<long long>(*pedido.id), qPrintable(QString::number(v.valorTotal, 'f', 2)));
    return gravado;
}

// Everything an order needs before it is handed to the sending steps.
struct Preparado {
    Pedido pedido;
    QList<PedidoItem> itens;
    QString codigo;
    QJsonObject payload;
};

struct Envio {
    DatabaseHelper &db;
    DrevantApiService &api;
    const Clock &clock;
    qint64 idPessoa;
    std::optional<QString> nomeUsuario;
    QHash<QString, qint64> produtos; // ERP product id by code, for this call
    // Ids found on the server and not yet stored: written together once the order's items are
    // resolved, one commit for the order instead of one per product.
    QList<std::pair<Produto, qint64>> idsAGravar;
    // The order as the preparation last read it: a refusal is recorded against this row.
    std::optional<Pedido> lido;
    // A request of the preparation failed on the way (a product's or client's look-up): the order
    // waits for a server that answers, and the upload is incomplete.
    bool falhouNoCaminho = false;
    // Why the preparation passed a finalised order over (a product the ERP does not know, a store
    // without its branch code...): it stays as it is and waits, and the upload is incomplete, so
    // the seller is never told that it went.
    std::optional<QString> adiado;

    std::optional<qint64> idProdutoHadrel(const std::optional<Produto> &produto);
    void gravarIdsProdutos();
    std::optional<Preparado> preparar(qint64 idPedido);
};

void Envio::gravarIdsProdutos() {
    if (idsAGravar.isEmpty())
        return;
    const QList<std::pair<Produto, qint64>> ids = std::exchange(idsAGravar, {});
    db.database()->transaction([&] {
        for (const auto &[produto, id] : ids)
            Api::_persistirIdProdutoHadrelLocal(db, produto, id, clock);
    });
}

std::optional<qint64> Envio::idProdutoHadrel(const std::optional<Produto> &produto) {
    if (!produto || !produto->codigo || produto->codigo->trimmed().isEmpty())
        return std::nullopt;
    const QString code = produto->codigo->trimmed();
    std::optional<qint64> id = produto->idProdutoHadrel;
    if (!id && produtos.contains(code))
        id = produtos.value(code);
    if (!id) {
        try {
            id = Api::_buscarIdProdutoHadrelPorCodigoNaApi(api, code);
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            qWarning("produto %s: busca do id no servidor falhou: %s", qPrintable(code),
                     qUtf8Printable(LogText::failure(e)));
            falhouNoCaminho = true;
            return std::nullopt;
        }
        if (id && !produto->idProdutoHadrel)
            idsAGravar.append({*produto, *id});
    }
    if (id)
        produtos.insert(code, *id);
    return id;
}

// Steps 4 to 16 on the order as stored now. None: passed over. Refusals throw.
std::optional<Preparado> Envio::preparar(qint64 idPedido) {
    std::optional<Pedido> pedido = db.getPedido(idPedido);
    lido = pedido;
    if (!pedido || !pedido->candidatoDoEnvio())
        return std::nullopt;
    const QList<PedidoItem> itens = db.getPedidoItensByPedido(idPedido);
    if (itens.isEmpty())
        return std::nullopt;

    const auto adiar = [this](const QString &motivo) {
        adiado = motivo;
        return std::nullopt;
    };

    std::optional<Cliente> cliente = db.getCliente(pedido->idCliente);
    if (!cliente && pedido->idPessoaCliente) {
        cliente = repararCliente(db, api, *pedido, clock, falhouNoCaminho);
        if (cliente)
            lido = db.getPedido(idPedido); // with the client link just written
    }
    const std::optional<Vendedor> vendedor = db.getVendedor(pedido->idVendedor);
    const std::optional<Loja> loja = db.getLoja(pedido->idLoja);
    if (!cliente) {
        const QString naoGuardado =
            pedido->idPessoaCliente ? SyncPedidosClientesDoErp::motivo(*pedido->idPessoaCliente) : QString();
        if (!naoGuardado.isEmpty())
            return adiar(QStringLiteral("o cliente %1 do ERP não pôde ser guardado neste computador: %2")
                             .arg(QString::number(*pedido->idPessoaCliente), naoGuardado));
        return adiar(QStringLiteral("cliente do pedido não encontrado neste computador"));
    }
    if (!vendedor || !loja)
        return adiar(QStringLiteral("vendedor ou loja do pedido não encontrado neste computador"));

    const QString cpf = digitos(cliente->cpf);
    const QString cnpj = digitos(cliente->cnpj);
    const bool documentoValido = cpf.size() == 11 || cnpj.size() == 14;
    bool buscaFalhou = false;
    if (!cliente->idPessoa && documentoValido)
        cliente = buscarIdPessoaCliente(db, api, *cliente, cpf, cnpj, clock, buscaFalhou);
    if (!cliente->idPessoa) {
        const QString aguardando =
            QStringLiteral("Cliente ainda aguardando o codigo do Hadrel. Sincronize novamente; assim "
                           "que o cadastro for confirmado, o pedido sera enviado automaticamente.");
        // The order keeps the same words either way, but a search that failed on the way said
        // nothing of the client: the order is no refusal, it waits for a server that answers.
        if (buscaFalhou)
            throw PlainError(aguardando);
        recusar(documentoValido
                    ? aguardando
                    : QStringLiteral("Cliente sem idPessoa e sem CPF/CNPJ valido. Sincronize/corrija o "
                                     "cadastro do cliente antes de enviar o pedido."));
    }
    if (cliente->bloqueado) {
        const QString situacao = cliente->descricaoSituacao.value_or(QString()).trimmed();
        recusar(QStringLiteral("Cliente bloqueado para vendas") +
                    (situacao.isEmpty() ? QString() : QStringLiteral(" (") + situacao + QLatin1Char(')')) +
                    QStringLiteral(". Pedido nao enviado ao Hadrel."),
                TipoMotivo::bloqueio);
    }

    std::optional<qint64> pessoaVendedor = vendedor->idPessoa;
    if (!pessoaVendedor && vendedor->codigo) {
        bool ok = false;
        const qint64 v = vendedor->codigo->trimmed().toLongLong(&ok);
        if (ok)
            pessoaVendedor = v;
    }
    if (!pessoaVendedor)
        return adiar(QStringLiteral("vendedor sem código de pessoa no Hadrel"));
    if (*pessoaVendedor != idPessoa)
        recusar(
            QStringLiteral("Pedido pertence ao vendedor Hadrel %1, diferente do usuario logado %2. Reabra o "
                           "pedido com o usuario/vendedor correto.")
                .arg(*pessoaVendedor)
                .arg(idPessoa));

    const std::optional<qint64> codFilial =
        pedido->codFilial ? pedido->codFilial : SyncPedidosUtils::codFilialFromLojaCodigo(loja->codigo);
    if (!codFilial)
        return adiar(QStringLiteral("loja sem código de filial"));

    // The items' products in one read.
    QList<qint64> idsProdutos;
    for (const PedidoItem &item : itens)
        idsProdutos.append(item.idProduto);
    QHash<qint64, Produto> produtosDoPedido;
    for (const Produto &produto : db.getProdutosByIds(idsProdutos))
        produtosDoPedido.insert(produto.id.value_or(0), produto);
    QList<qint64> idsHadrel; // each item's product, in item order
    std::optional<QString> naoResolvido;
    for (const PedidoItem &item : itens) {
        const auto lido = produtosDoPedido.constFind(item.idProduto);
        const std::optional<Produto> produto =
            lido == produtosDoPedido.constEnd() ? std::nullopt : std::optional<Produto>(*lido);
        const std::optional<qint64> id = idProdutoHadrel(produto);
        if (!id) {
            const QString codigo = produto ? produto->codigo.value_or(QString()).trimmed() : QString();
            naoResolvido = codigo.isEmpty()
                               ? QStringLiteral("item sem produto com código")
                               : QStringLiteral("produto %1 não encontrado no Hadrel").arg(codigo);
            break;
        }
        idsHadrel.append(*id);
    }
    // The ids found are kept also when another item stays unknown.
    gravarIdsProdutos();
    if (naoResolvido)
        return adiar(*naoResolvido);

    // The code is stored before anything is sent, so every retry of this order carries it. It
    // is written only while the stored one is still empty.
    QString codigo = pedido->codigo.value_or(QString()).trimmed();
    if (codigo.isEmpty()) {
        db.database()->update(QStringLiteral("UPDATE pedidos SET codigo = ? WHERE id = ? AND "
                                             "(codigo IS NULL OR TRIM(codigo) = '')"),
                              {Pedido::gerarCodigo(*pessoaVendedor, pedido->dataPedido), idPedido});
    }
    if (pedido = db.getPedido(idPedido); pedido && pedido->candidatoDoEnvio())
        refazerAoCentavo(db, *pedido, db.getPedidoItensByPedido(idPedido));
    // From here on the order as now stored: the client link, code and amounts written above
    // included.
    pedido = db.getPedido(idPedido);
    lido = pedido;
    if (!pedido || !pedido->candidatoDoEnvio())
        return std::nullopt;
    codigo = pedido->codigo.value_or(QString()).trimmed();
    if (codigo.isEmpty())
        return adiar(QStringLiteral("pedido sem código"));
    const QList<PedidoItem> itensAtuais = db.getPedidoItensByPedido(idPedido);

    const auto idForma = Api::_resolverIdFormaHadrel(db, pedido->idForma, *codFilial);
    const auto idCondicao = Api::_resolverIdCondicaoHadrel(db, pedido->idCondicao, *codFilial);
    const bool mesmosProdutos =
        std::equal(itensAtuais.cbegin(), itensAtuais.cend(), itens.cbegin(), itens.cend(),
                   [](const PedidoItem &a, const PedidoItem &b) { return a.idProduto == b.idProduto; });
    if (!mesmosProdutos)
        return adiar(QStringLiteral("o pedido mudou enquanto era preparado"));
    QJsonObject payload = montarPayload(*pedido, itensAtuais, idsHadrel, *cliente, codigo, *codFilial,
                                        idPessoa, idForma, idCondicao, nomeUsuario);
    return Preparado{*pedido, itensAtuais, codigo, payload};
}

// The order as stored now when it still reads as it was prepared (a save may land while
// products are looked up), else none; the columns the preparation wrote itself are set before
// it is compared. What is read here is the snapshot the result is later checked against.
std::optional<Snapshot> inalterado(DatabaseHelper &db, const Preparado &preparado) {
    const std::optional<Pedido> atual = db.getPedido(*preparado.pedido.id);
    if (!atual)
        return std::nullopt;
    Snapshot snapshot{preparado.pedido, atual->toMap(), itensDe(db, *preparado.pedido.id)};
    if (snapshot.row != preparado.pedido.toMap() || snapshot.itens.size() != preparado.itens.size())
        return std::nullopt;
    for (int i = 0; i < snapshot.itens.size(); ++i)
        if (snapshot.itens[i] != preparado.itens[i].toMap())
            return std::nullopt;
    return snapshot;
}

} // namespace

SyncCount SyncPedidosEnviarApi::enviarPedidos(DatabaseHelper &db, DrevantApiService &api,
                                              std::optional<qint64> idPessoa,
                                              const std::optional<QString> &nomeUsuario, const Clock &clock,
                                              RememberedPivraLoginService *lembrado) {
    if (!idPessoa) {
        if (lembrado) {
            idPessoa = _resolverIdPessoaUsuarioAtual(db, *lembrado);
        } else {
            RememberedPivraLoginService padrao;
            idPessoa = _resolverIdPessoaUsuarioAtual(db, padrao);
        }
    }
    if (!idPessoa)
        return 0;

    // One load picks the candidates; each is read again when its turn comes.
    QList<qint64> ids;
    for (const Pedido &p : db.getAllPedidos())
        if (p.id && p.candidatoDoEnvio())
            ids.append(*p.id);

    const SyncPedidosClientesDoErp::Execucao clientesDoErp; // the run's, else this upload's
    Envio envio{db, api, clock, *idPessoa, nomeUsuario, {}, {}, {}, false, {}};
    SyncCount contagem;
    for (const qint64 id : ids) {
        envio.lido.reset();
        envio.adiado.reset();
        try {
            std::optional<Preparado> preparado;
            std::optional<Snapshot> snapshot;
            // A save landing while the order was prepared is taken in: prepared again.
            for (int tentativa = 0; tentativa < 3; ++tentativa) {
                preparado = envio.preparar(id);
                if (!preparado)
                    break;
                snapshot = inalterado(db, *preparado);
                if (snapshot)
                    break;
                preparado.reset();
                envio.adiado = QStringLiteral("o pedido mudou enquanto era preparado");
            }
            if (!preparado) {
                if (envio.adiado && envio.lido && envio.lido->candidatoDoEnvio()) {
                    contagem.complete = false;
                    SyncRecusas::logPendente(nomeNoLog(*envio.lido), *envio.adiado);
                }
                continue;
            }
            enviarComSnapshot(db, api, *snapshot, preparado->codigo, preparado->payload, idPessoa, contagem,
                              clock);
        } catch (const std::exception &e) {
            DrevantReauthRequiredException::rethrowIfReauth(e);
            const std::optional<Pedido> pedido = envio.lido ? envio.lido : db.getPedido(id);
            const auto *retido = dynamic_cast<const RecusaAntesDoEnvio *>(&e);
            if (pedido)
                SyncPedidosUtils::registrarErroSincronizacao(db, *pedido, textoFalha(e), {}, clock,
                                                             retido ? retido->tipo : TipoMotivo::falha);
            const QString registro = nomeNoLog(pedido.value_or(Pedido{.id = id}));
            if (retido) {
                // No refusal of the server: the run names it as the notice does (it waits for a
                // correction here, or for its client), and it counts as no refused record.
                contagem.recusas.append(retidoComoNoAviso(db, id, [&] {
                    return RegistroRecusado{nomeParaVendedor(db, pedido.value_or(Pedido{.id = id})),
                                            SyncRecusas::texto(e),
                                            RegistroRecusado::situacaoDe(retido->tipo)};
                }));
                SyncRecusas::logRecusaAntesDoEnvio(registro, SyncRecusas::texto(e));
            } else {
                // A failure while preparing (a read or write of this database, a search that
                // failed on the way): the order did not go, and the run must not read as complete.
                contagem.complete = false;
                SyncRecusas::logPendente(registro, SyncRecusas::texto(e));
            }
        }
    }
    // Ids left unwritten by an order that failed between finding them and storing them.
    try {
        envio.gravarIdsProdutos();
    } catch (const std::exception &e) {
        qWarning("ids de produtos não gravados: %s", qUtf8Printable(LogText::failure(e)));
    }
    if (envio.falhouNoCaminho)
        contagem.complete = false;
    return contagem;
}

std::optional<qint64>
SyncPedidosEnviarApi::_resolverIdPessoaUsuarioAtual(DatabaseHelper &db,
                                                    RememberedPivraLoginService &lembrado) {
    const std::optional<RememberedPivraLogin> login = lembrado.loadValid();
    if (!login)
        return std::nullopt;
    const std::optional<Usuario> usuario = db.getUsuarioByUsuario(login->userLogin);
    return usuario ? usuario->idPessoa : std::nullopt;
}

std::optional<qint64> SyncPedidosEnviarApi::_buscarIdProdutoHadrelPorCodigoNaApi(DrevantApiService &api,
                                                                                 const QString &code) {
    const QJsonObject answer =
        api.get(QStringLiteral("produtos"),
                {{QStringLiteral("search"), code}, {QStringLiteral("limit"), QStringLiteral("100")}});
    const QJsonValue data = answer.value(QStringLiteral("data"));
    if (!sucesso(answer) || !data.isObject())
        return std::nullopt;
    for (const QJsonValue &valor : data.toObject().value(QStringLiteral("produtos")).toArray()) {
        const QJsonObject produto = valor.toObject();
        if (textoDe(produto.value(QStringLiteral("codProduto"))).trimmed() == code)
            return _parseIdProdutoHadrelApi(produto);
    }
    return std::nullopt;
}

std::optional<qint64> SyncPedidosEnviarApi::_parseIdProdutoHadrelApi(const QJsonObject &produto) {
    return _parseIntApi(produto.value(QStringLiteral("idProdutoHadrel")));
}

void SyncPedidosEnviarApi::_persistirIdProdutoHadrelLocal(DatabaseHelper &db, const Produto &produto,
                                                          qint64 idProdutoHadrel, const Clock &clock) {
    if (!produto.id)
        return;
    // Only the two columns: a catalogue write meanwhile keeps the rest.
    db.database()->update(
        QStringLiteral("UPDATE produtos SET id_produto_hadrel = ?, ultima_sincronizacao = ? WHERE id = ?"),
        {idProdutoHadrel, DateTimeCodec::toIso(clock.now()), *produto.id});
}
