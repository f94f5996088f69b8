/*
 * Turns an order into a printable document, either a PDF or plain text. Both PDF entry points
 * gather everything into one DadosPedidoPdf, pass it through construir to pick the layout, and
 * render the result to bytes; gerarPdfArquivo may also put the order back in the queue first and
 * then writes the bytes to disk. The text version does its own database reads and builds its lines
 * without the layout step, but shares the client, number and footer rules with the PDF. The small
 * formatting helpers replace absent data with a placeholder such as "-" or zeros, so a missing
 * client, seller or product does not stop the document.
 */
#include "modules/order/services/PedidoPdfService.h"

#include "database/DatabaseHelper.h"
#include "modules/order/OrderNumberText.h"
#include "modules/order/PagamentoDoPedido.h"
#include "modules/order/services/PedidoPdfLayout.h"
#include "platform/DurableFiles.h"
#include "shared/errors/PlainError.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Pads on the left and never cuts: with width 6, "1234" becomes "001234", while "12345678" stays
// whole.
QString preenchido(const QString &texto, int largura) {
    return texto.rightJustified(largura, QLatin1Char('0'));
}

// An absent value and an empty string both count as no text, but a string of spaces counts as
// text. Callers that must treat blanks as missing trim the value themselves.
bool temTexto(const std::optional<QString> &texto) {
    return texto && !texto->isEmpty();
}

} // namespace

// A logo source for callers that have none. The object is a function-local static without state,
// so the returned reference stays valid after the call and can be shared between services.
PedidoLogoSource &PedidoLogoSource::nenhum() {
    struct Nenhum final : PedidoLogoSource {
        std::optional<QByteArray> getLogoBytes() override { return std::nullopt; }
    };
    static Nenhum nenhum;
    return nenhum;
}

PedidoPdfService::PedidoPdfService(DatabaseHelper &db, PedidoLogoSource &logo, DocumentsLocation &documentos,
                                   Clock &clock)
    : db_(db)
    , logo_(logo)
    , documentos_(documentos)
    , clock_(clock) {}

// Takes the order by value because the block below may change its state. The caller's own object
// keeps the old values, even when the database row was put back in the queue.
QString PedidoPdfService::gerarPdfArquivo(Pedido pedido, LayoutRelatorioPedido layout) {
    // Picks out an order marked as synchronised that has an ERP id but no ERP code. The database
    // call stands last on purpose: it changes data, so short-circuiting must keep it from running
    // for other orders, and the leading id test makes the dereference valid.
    if (pedido.id && pedido.sincronizado && pedido.status == QLatin1String("sincronizado") &&
        !temTexto(pedido.codPedVendaHadrel) && pedido.idPedVendaHadrel &&
        db_.reenfileirarPedidoSemCodigoErp(*pedido.id) > 0) {
        // Reached only when at least one row was changed. The local copy is brought to the state
        // of an order waiting to be sent, so the data handed to the layout does not still say
        // "sincronizado".
        pedido.status = QStringLiteral("finalizado");
        pedido.sincronizado = false;
        pedido.alteradoViaErp = false;
        pedido.semMotivo();
        pedido.servidorUpdatedAt.reset();
    }
    if (!pedido.id)
        throw PlainError(QStringLiteral("Pedido não possui ID. Salve o pedido antes de gerar o PDF."));
    // The document title carries the padded number: order 15 without an ERP code gives "Pedido
    // 000015". An exception while gathering or rendering leaves here before any file is written.
    const QByteArray pdf =
        construir(reunirDados(pedido), layout)
            .paraPdf(QStringLiteral("Pedido ") + textoNumero(pedido, _obterNumeroPedido(pedido)));
    // The name joins the order id and the clock's time down to the second, so a later PDF of the
    // same order gets a new name instead of the earlier one.
    const QString arquivo = QDir(documentos_.path())
                                .filePath(QStringLiteral("pedido_%1_%2.pdf")
                                              .arg(*pedido.id)
                                              .arg(clock_.now().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
    DurableFiles::writeAll(arquivo, pdf, FileAccess::Usual);
    return arquivo;
}

// Needs a saved order, because the items are read by order id. Unlike gerarPdfArquivo it does not
// touch the synchronisation state.
QString PedidoPdfService::_gerarTextoPedido(const Pedido &pedido) {
    if (!pedido.id)
        throw PlainError(QStringLiteral("Pedido não possui ID. Salve o pedido antes de gerar o texto."));
    // Goes through the same address fallback as the PDF, so both documents show the same client
    // address.
    const std::optional<Cliente> cliente = clienteDoDocumento(pedido.idCliente);
    const std::optional<Vendedor> vendedor = db_.getVendedor(pedido.idVendedor);
    const std::optional<Loja> loja = db_.getLoja(pedido.idLoja);
    const QList<PedidoItem> itens = db_.getPedidoItensByPedido(*pedido.id);
    // Holds one entry per item, in item order, even when the product is not found. The loop that
    // prints the items relies on this to use the same index in both lists.
    QList<std::optional<Produto>> produtos;
    for (const PedidoItem &item : itens)
        produtos << db_.getProduto(item.idProduto);
    const NumeroPedidoDocumento numero = _obterNumeroPedido(pedido);

    const QString separador(39, QChar(0x2550));
    const auto valor = [](double v) { return OrderNumberText::fixed(v, 2); };
    QStringList linhas{separador};
    // Only the remaining kind, "normal", carries a number, and here it is printed as stored: code
    // "1234" shows as "PEDIDO #1234", without the zeros that textoNumero adds.
    if (numero.tipo == QLatin1String("rascunho"))
        linhas << QStringLiteral("RASCUNHO") << QStringLiteral("(Pedido em edição)");
    else if (numero.tipo == QLatin1String("pendente"))
        linhas << QStringLiteral("PEDIDO PENDENTE") << QStringLiteral("(Pedido ainda não sincronizado)");
    else
        linhas << QStringLiteral("PEDIDO #") + numero.numero.value_or(QString());
    linhas << QStringLiteral("Tipo: ") + (pedido.tipo == TipoPedido::venda ? QStringLiteral("VENDA")
                                                                           : QStringLiteral("BONIFICAÇÃO"));
    linhas << separador << QString();
    linhas << QStringLiteral("Data: ") + pedido.dataPedido.toString(QStringLiteral("dd/MM/yyyy HH:mm"))
           << QString();
    if (cliente) {
        linhas << QStringLiteral("CLIENTE:") << cliente->razaoSocial;
        if (cliente->cnpj)
            linhas << QStringLiteral("CNPJ: ") + *cliente->cnpj;
        // The street decides whether the address block appears: without it, the district, city and
        // postal code lines are left out too.
        if (cliente->endereco) {
            linhas << QStringLiteral("Endereço: ") + *cliente->endereco + QStringLiteral(", ") +
                          cliente->numero.value_or(QString());
            if (cliente->bairro)
                linhas << QStringLiteral("Bairro: ") + *cliente->bairro;
            if (cliente->cidade)
                linhas << *cliente->cidade + QStringLiteral(" - ") + cliente->uf.value_or(QString());
            if (cliente->cep)
                linhas << QStringLiteral("CEP: ") + *cliente->cep;
        }
        linhas << QString();
    }
    if (vendedor)
        linhas << QStringLiteral("Vendedor: ") + vendedor->nome;
    if (loja)
        linhas << QStringLiteral("Loja: ") + loja->nome;
    linhas << QString() << separador << QStringLiteral("ITENS DO PEDIDO") << separador << QString();
    for (qsizetype i = 0; i < itens.size(); ++i) {
        const PedidoItem &item = itens.at(i);
        const std::optional<Produto> &produto = produtos.at(i);
        linhas << QStringLiteral("%1. ").arg(i + 1) +
                      (produto ? produto->descricao
                               : QStringLiteral("Produto #") + QString::number(item.idProduto));
        linhas << QStringLiteral("   Qtd: ") + valor(item.quantidade);
        // A negotiated price takes the place of the list price. With a unit price of 10 and a
        // negotiated price of 9.5, the line shows 9.5.
        linhas << QStringLiteral("   Preço Unit.: R$ ") +
                      valor(item.precoNegociado.value_or(item.precoUnitario));
        // At most one discount line is printed, and the percentage wins when both are stored.
        if (item.descontoPercentual)
            linhas << QStringLiteral("   Desconto: ") + valor(*item.descontoPercentual) + QLatin1Char('%');
        else if (item.descontoValor)
            linhas << QStringLiteral("   Desconto: R$ ") + valor(*item.descontoValor);
        // Item and order totals are printed as stored, not worked out again from quantity, price
        // and discount.
        linhas << QStringLiteral("   Total: R$ ") + valor(item.valorTotal) << QString();
    }
    linhas << separador << QStringLiteral("TOTAL: R$ ") + valor(pedido.valorTotal) << separador;
    if (temTexto(pedido.observacoes))
        linhas << QString() << QStringLiteral("OBSERVAÇÕES:") << *pedido.observacoes;
    if (const std::optional<QString> rodape = _rodapeSnapshotCliente(pedido))
        linhas << QString() << QStringLiteral("---") << *rodape;
    return linhas.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Does all the reading for a PDF up front, so the layout works from this structure alone. Only the
// branch look-up handles its own failures; an exception from another read here reaches the caller.
DadosPedidoPdf PedidoPdfService::reunirDados(const Pedido &pedido) {
    DadosPedidoPdf dados;
    dados.pedido = pedido;
    dados.cliente = clienteDoDocumento(pedido.idCliente);
    dados.vendedor = db_.getVendedor(pedido.idVendedor);
    dados.loja = db_.getLoja(pedido.idLoja);
    // An order without an id has no stored items to look up, so gerarPdfBytes can still draw it,
    // with an empty table, where gerarPdfArquivo refuses.
    dados.itens = pedido.id ? db_.getPedidoItensByPedido(*pedido.id) : QList<PedidoItem>{};
    dados.dadosFilial = _buscarDadosFilial(codigoFilialDaLoja(dados.loja));
    dados.logo = logo_.getLogoBytes();
    // The payment look-ups use the branch stored with the order, not the store's code.
    if (pedido.idForma)
        dados.formaPagamento = PagamentoDoPedido::forma(db_, *pedido.idForma, pedido.codFilial);
    if (pedido.idCondicao)
        dados.condicaoPagamento = PagamentoDoPedido::condicao(db_, *pedido.idCondicao, pedido.codFilial);
    // Products and photos are keyed by product id, so two items with the same product share one
    // entry. A product that is not found gets no entry in either map, while one without a photo
    // gets an empty photo entry.
    for (const PedidoItem &item : dados.itens) {
        const std::optional<Produto> produto = db_.getProduto(item.idProduto);
        if (!produto)
            continue;
        dados.produtos.insert(item.idProduto, *produto);
        const std::optional<ProdutoFoto> foto = db_.getProdutoFotoPadrao(item.idProduto);
        dados.fotos.insert(item.idProduto, foto ? foto->foto : std::nullopt);
    }
    dados.numero = _obterNumeroPedido(pedido);
    return dados;
}

// Returns the client with an address fit for printing. The default address is filled in on the
// returned copy only; nothing is written back to the database.
std::optional<Cliente> PedidoPdfService::clienteDoDocumento(qint64 idCliente) {
    std::optional<Cliente> cliente = db_.getCliente(idCliente);
    if (!cliente || !cliente->id)
        return cliente;
    // A single non-blank field is enough to keep the client's own address. The two addresses are
    // never mixed, which could otherwise pair the street of one with the city of another.
    for (const auto &campo : {cliente->endereco, cliente->numero, cliente->bairro, cliente->complemento,
                              cliente->cidade, cliente->uf, cliente->cep})
        if (campo && !campo->trimmed().isEmpty())
            return cliente;
    // All seven fields are replaced together, including those the default address leaves empty.
    // Without a default address the client is returned as read.
    if (const std::optional<EnderecoCliente> padrao = db_.getEnderecoPadraoCliente(*cliente->id)) {
        cliente->endereco = padrao->endereco;
        cliente->numero = padrao->numero;
        cliente->bairro = padrao->bairro;
        cliente->complemento = padrao->complemento;
        cliente->cidade = padrao->cidade;
        cliente->uf = padrao->uf;
        cliente->cep = padrao->cep;
    }
    return cliente;
}

// Every layout value other than padrao gets the photo version, so a new value in the enum would
// land there until it is handled here.
PdfDocumento PedidoPdfService::construir(const DadosPedidoPdf &dados, LayoutRelatorioPedido layout) {
    return layout == LayoutRelatorioPedido::padrao ? _buildDocumentPadrao(dados)
                                                   : _buildDocumentComFotos(dados);
}

// Works for unsaved orders as well and leaves the synchronisation state alone, unlike the version
// that writes a file.
QByteArray PedidoPdfService::gerarPdfBytes(const Pedido &pedido, LayoutRelatorioPedido layout) {
    const PdfDocumento documento = construir(reunirDados(pedido), layout);
    return documento.paraPdf(QStringLiteral("Pedido ") + textoNumero(pedido, _obterNumeroPedido(pedido)));
}

PdfDocumento PedidoPdfService::_buildDocumentPadrao(const DadosPedidoPdf &dados) {
    return PedidoPdfLayout::montar(dados, false);
}

PdfDocumento PedidoPdfService::_buildDocumentComFotos(const DadosPedidoPdf &dados) {
    return PedidoPdfLayout::montar(dados, true);
}

// The order of the tests matters: a draft stays a draft even if it already has an ERP code. Only
// the "normal" kind returns a number.
NumeroPedidoDocumento PedidoPdfService::_obterNumeroPedido(const Pedido &pedido) {
    if (pedido.status == QLatin1String("rascunho"))
        return {std::nullopt, QStringLiteral("rascunho")};
    if (temTexto(pedido.codPedVendaHadrel))
        return {*pedido.codPedVendaHadrel, QStringLiteral("normal")};
    return {std::nullopt, QStringLiteral("pendente")};
}

// Falls back to the local id when there is no ERP code, so drafts and pending orders can still be
// told apart. Id 42 gives "000042", and an order with neither gives "000000".
QString PedidoPdfService::textoNumero(const Pedido &pedido, const NumeroPedidoDocumento &numero) {
    if (numero.numero)
        return preenchido(*numero.numero, 6);
    return preenchido(pedido.id ? QString::number(*pedido.id) : QString(), 6);
}

// Reads the store's code as a branch number after trimming: " 007 " gives 7, while "12A" and an
// empty code give nothing.
std::optional<qint64> PedidoPdfService::codigoFilialDaLoja(const std::optional<Loja> &loja) {
    // Only a plain whole number counts here, unlike the synchronisation's reading of the same
    // code: "1.0" names no branch on the document.
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]+$"));
    if (!loja || !loja->codigo)
        return std::nullopt;
    const QString codigo = loja->codigo->trimmed();
    if (!inteiro.match(codigo).hasMatch())
        return std::nullopt;
    // The pattern sets no limit on the number of digits, so a code too large for 64 bits gets this
    // far; the conversion then reports failure and the result is empty.
    bool ok = false;
    const qint64 valor = codigo.toLongLong(&ok);
    return ok ? std::optional(valor) : std::nullopt;
}

// Without a branch number the map is empty. Otherwise it has the same three keys on every path,
// with the store's name serving as both legal and trade name.
QMap<QString, QString> PedidoPdfService::_buscarDadosFilial(std::optional<qint64> codFilial) {
    if (!codFilial)
        return {};
    const QString codigo = QString::number(*codFilial);
    const QString nomeFilial = QStringLiteral("Filial ") + codigo;
    try {
        const QList<Loja> lojas = db_.getAllLojas();
        // This placeholder, for example "Filial 7" with code "7", survives only when there are no
        // stores at all. An exact match on the code comes first, then the first store in the list.
        Loja escolhida{.nome = nomeFilial, .codigo = codigo};
        const auto igual = std::find_if(lojas.cbegin(), lojas.cend(),
                                        [&](const Loja &loja) { return loja.codigo == codigo; });
        if (igual != lojas.cend())
            escolhida = *igual;
        else if (!lojas.isEmpty())
            escolhida = lojas.first();
        return {{QStringLiteral("cod_filial"), escolhida.codigo.value_or(QString())},
                {QStringLiteral("razao_social"), escolhida.nome},
                {QStringLiteral("fantasia"), escolhida.nome}};
    } catch (const std::exception &) {
        // A failed store look-up costs only the store's name: the document is still produced with
        // the placeholder heading.
        return {{QStringLiteral("cod_filial"), codigo},
                {QStringLiteral("razao_social"), nomeFilial},
                {QStringLiteral("fantasia"), nomeFilial}};
    }
}

QString PedidoPdfService::codigoCliente(const std::optional<Cliente> &cliente) {
    return cliente && cliente->id ? preenchido(QString::number(*cliente->id), 6) : QStringLiteral("000000");
}

QString PedidoPdfService::_fmtBr(double value) {
    return OrderNumberText::br(value);
}

// Empty parts are skipped before joining, so no separator is left hanging: street "Rua A", no
// number and district "Centro" give "Rua A - Centro".
QString PedidoPdfService::_enderecoCliente(const std::optional<Cliente> &cliente) {
    if (!cliente)
        return QStringLiteral("-");
    QStringList partes;
    for (const auto &parte : {cliente->endereco, cliente->numero, cliente->bairro, cliente->complemento})
        if (temTexto(parte))
            partes << *parte;
    return partes.isEmpty() ? QStringLiteral("-") : partes.join(QStringLiteral(" - "));
}

QString PedidoPdfService::textoCidade(const std::optional<Cliente> &cliente) {
    if (!cliente)
        return QStringLiteral("-");
    // With both city and state missing, only the joining dash remains, which matches the "-" shown
    // when there is no client.
    QString texto = cliente->cidade.value_or(QString()) + QLatin1Char('-') + cliente->uf.value_or(QString());
    return texto.replace(QStringLiteral("--"), QStringLiteral("-")).trimmed();
}

QString PedidoPdfService::textoCepTelefone(const std::optional<Cliente> &cliente) {
    if (!cliente)
        return QStringLiteral("-");
    // A missing part shows "-": an empty postal code would read as if the phone were it.
    const auto parte = [](const std::optional<QString> &valor) {
        // Blank text counts as missing here, but a value that passes the test is printed
        // untrimmed.
        return valor && !valor->trimmed().isEmpty() ? *valor : QStringLiteral("-");
    };
    return parte(cliente->cep) + QStringLiteral(" TELEFONE: ") + parte(cliente->telefone);
}

// The CNPJ takes precedence, and the CPF is used only when no CNPJ is stored.
QString PedidoPdfService::textoContato(const std::optional<Cliente> &cliente) {
    const QString documento = !cliente        ? QStringLiteral("-")
                              : cliente->cnpj ? *cliente->cnpj
                              : cliente->cpf  ? *cliente->cpf
                                              : QStringLiteral("-");
    return QStringLiteral("CNPJ/CPF: ") + documento;
}

// Seller 42 named Ana gives "00042-Ana"; without an id the number part is "00000".
QString PedidoPdfService::textoVendedor(const std::optional<Vendedor> &vendedor) {
    if (!vendedor)
        return QStringLiteral("-");
    return preenchido(vendedor->id ? QString::number(*vendedor->id) : QString(), 5) + QLatin1Char('-') +
           vendedor->nome;
}

QString PedidoPdfService::textoUnidade(const std::optional<Produto> &produto) {
    // Trimming and upper-casing let " cx " and "Caixa" both count as a box. A missing product
    // reads as "UN", so the box branch below can be sure the product exists.
    const QString unidade =
        (produto && produto->unidade ? *produto->unidade : QStringLiteral("UN")).trimmed().toUpper();
    const bool caixa = unidade == QLatin1String("CX") || unidade == QLatin1String("CAIXA");
    // The box size is shown only above one, rounded to a whole number: 12 gives "CX C/ 12UN". A
    // box with no size, or a size of one, prints as "UN".
    if (caixa && produto->fracaoQtde && *produto->fracaoQtde > 1)
        return QStringLiteral("CX C/ %1UN").arg(std::llround(*produto->fracaoQtde));
    return QStringLiteral("UN");
}

// Prefers the product's own code and falls back to its id. Code "A12" gives "000A12", and a
// missing product gives "000000".
QString PedidoPdfService::codigoProduto(const std::optional<Produto> &produto) {
    QString codigo;
    if (produto)
        codigo = temTexto(produto->codigo) ? *produto->codigo
                 : produto->id             ? QString::number(*produto->id)
                                           : QString();
    return preenchido(codigo, 6);
}

QString PedidoPdfService::descricaoProduto(const PedidoItem &item, const std::optional<Produto> &produto) {
    if (produto && !produto->descricao.isEmpty())
        return produto->descricao;
    return QStringLiteral("Produto #") + QString::number(item.idProduto);
}

// Returns nothing for a blank snapshot, so the text version can leave out the divider along with
// the line. The text comes from the order itself, not from the client record read for the heading.
std::optional<QString> PedidoPdfService::_rodapeSnapshotCliente(const Pedido &pedido) {
    if (!pedido.clienteSnapshot || pedido.clienteSnapshot->trimmed().isEmpty())
        return std::nullopt;
    return QStringLiteral("Cliente (registrado no pedido): ") + *pedido.clienteSnapshot;
}
