#pragma once

#include "models/Cliente.h"
#include "models/CondicaoPagamento.h"
#include "models/FormaPagamento.h"
#include "models/LayoutRelatorioPedido.h"
#include "models/Loja.h"
#include "models/Pedido.h"
#include "models/PedidoItem.h"
#include "models/Produto.h"
#include "models/Vendedor.h"
#include "modules/order/services/PdfDocumento.h"
#include "modules/order/services/PedidoLogoSource.h"
#include "platform/Clock.h"
#include "platform/DocumentsLocation.h"
#include "services/LogoPedidoService.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>

#include <optional>

class DatabaseHelper;

// The number an order document shows: "numero" (the ERP code, when the order has one and is
// no draft) and what kind of number it is ("rascunho", "normal" or "pendente").
struct NumeroPedidoDocumento {
    std::optional<QString> numero;
    QString tipo;
};

// Everything one order document shows, read once per document.
struct DadosPedidoPdf {
    Pedido pedido;
    std::optional<Cliente> cliente;
    std::optional<Vendedor> vendedor;
    std::optional<Loja> loja;
    QList<PedidoItem> itens;
    QHash<qint64, Produto> produtos;                // by product id; missing products absent
    QHash<qint64, std::optional<QByteArray>> fotos; // the default photo's bytes by product id
    QMap<QString, QString> dadosFilial;             // "cod_filial", "razao_social", "fantasia"
    NumeroPedidoDocumento numero;
    std::optional<QByteArray> logo;
    std::optional<FormaPagamento> formaPagamento;
    std::optional<CondicaoPagamento> condicaoPagamento;
};

// The PDF document of one saved order, in the plain layout or with product photos. Reads
// through the helper it is given; keeps nothing between documents. Synchronous: callers run
// it on a worker.
class PedidoPdfService {
public:
    explicit PedidoPdfService(DatabaseHelper &db, PedidoLogoSource &logo = LogoPedidoService::instance(),
                              DocumentsLocation &documentos = DocumentsLocation::system(),
                              Clock &clock = Clock::system());

    // Writes the document to "<documents>/pedido_<id>_<yyyyMMdd_HHmmss>.pdf" (replacing a file
    // of that name) and gives its path. A synchronised order still without its ERP code is
    // put back into the upload queue first. Throws PlainError "Pedido não possui ID. ..." for an
    // unsaved order; any other failure reaches the caller.
    QString gerarPdfArquivo(Pedido pedido, LayoutRelatorioPedido layout);
    // The plain-text summary of the order (e-mail body). Throws PlainError for an unsaved order.
    QString _gerarTextoPedido(const Pedido &pedido);

    // Reads what the document shows, in a fixed order; read errors reach the caller (only the
    // store list read behind the heading never fails).
    DadosPedidoPdf reunirDados(const Pedido &pedido);
    // Lays the document out. Throws PlainError with the image reader's text when the logo
    // bytes cannot be read as an image.
    static PdfDocumento construir(const DadosPedidoPdf &dados, LayoutRelatorioPedido layout);
    // Gathers, builds and serialises.
    QByteArray gerarPdfBytes(const Pedido &pedido, LayoutRelatorioPedido layout);

    static NumeroPedidoDocumento _obterNumeroPedido(const Pedido &pedido);
    // "numero", else the local id, left-padded with zeros to 6 characters.
    static QString textoNumero(const Pedido &pedido, const NumeroPedidoDocumento &numero);
    // The store heading data for a branch code; never fails.
    QMap<QString, QString> _buscarDadosFilial(std::optional<qint64> codFilial);
    // The store's code read as a whole number, surrounding blanks ignored ("1.0" and "A1" are none).
    static std::optional<qint64> codigoFilialDaLoja(const std::optional<Loja> &loja);

    static PdfDocumento _buildDocumentPadrao(const DadosPedidoPdf &dados);
    static PdfDocumento _buildDocumentComFotos(const DadosPedidoPdf &dados);

    // The texts of the document's cells.
    static QString _fmtBr(double value);
    // The client's local id left-padded with zeros to 6 characters; "000000" without client.
    static QString codigoCliente(const std::optional<Cliente> &cliente);
    static QString _enderecoCliente(const std::optional<Cliente> &cliente);
    static QString textoCidade(const std::optional<Cliente> &cliente);
    // "<cep> TELEFONE: <telefone>", each part "-" when missing or blank; "-" without client.
    static QString textoCepTelefone(const std::optional<Cliente> &cliente);
    static QString textoContato(const std::optional<Cliente> &cliente);
    static QString textoVendedor(const std::optional<Vendedor> &vendedor);
    static QString textoUnidade(const std::optional<Produto> &produto);
    static QString codigoProduto(const std::optional<Produto> &produto);
    static QString descricaoProduto(const PedidoItem &item, const std::optional<Produto> &produto);
    // The footer line, none when the order has no client snapshot.
    static std::optional<QString> _rodapeSnapshotCliente(const Pedido &pedido);

private:
    // The client row; a client made in the app keeps its address only in its address list until
    // the server sends the client back, so a row without any address column shows its default
    // address.
    std::optional<Cliente> clienteDoDocumento(qint64 idCliente);

    DatabaseHelper &db_;
    PedidoLogoSource &logo_;
    DocumentsLocation &documentos_;
    Clock &clock_;
};
