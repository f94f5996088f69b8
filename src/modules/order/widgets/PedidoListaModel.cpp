/*
 * Feeds the order list view from a loaded set of ids and fills in the details only when a row asks
 * for them. definir swaps the load inside a model reset and decides whether the earlier reads are
 * kept; fetchMore then only raises linhas_, the limit temLinha checks for each row. cartao builds
 * on pedido, which calls lerPagina for an id not read yet. These are const methods that fill
 * mutable hashes keyed by order or client id, not by row, so entries outlive a new load.
 */
#include "modules/order/widgets/PedidoListaModel.h"

#include "database/DatabaseHelper.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// The photo cut to a circle, cropped to fill; null when the bytes do not decode.
QPixmap circulo(const QByteArray &bytes, int tamanho) {
    QImage imagem;
    if (bytes.isEmpty() || !imagem.loadFromData(bytes))
        return {};
    // A 100x200 photo with tamanho 56 becomes 56x112; the offset below is then (0, -28), which
    // cuts 28 pixels off the top and off the bottom.
    const QImage coberta =
        imagem.scaled(tamanho, tamanho, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap recorte(tamanho, tamanho);
    recorte.fill(Qt::transparent);
    QPainter p(&recorte);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath caminho;
    caminho.addEllipse(QRectF(0, 0, tamanho, tamanho));
    p.setClipPath(caminho);
    // The grey disc shows through where the photo has transparent pixels; the clip set before it
    // keeps the corners transparent.
    p.fillRect(recorte.rect(), QColor(0xE0, 0xE0, 0xE0));
    p.drawImage(QPointF((tamanho - coberta.width()) / 2.0, (tamanho - coberta.height()) / 2.0), coberta);
    return recorte;
}

} // namespace

PedidoListaModel::PedidoListaModel(DatabaseHelper &db, QObject *parent)
    : QAbstractListModel(parent)
    , db_(db) {}

void PedidoListaModel::definir(const PedidoLista::Carga &carga) {
    beginResetModel();
    carga_ = carga;
    linhas_ = int(qMin<qsizetype>(kLinhas, carga_.size()));
    // What was read for earlier loads stays while the database is unchanged.
    std::optional<DbDataVersion> versao;
    try {
        versao = db_.database()->dataVersion();
    } catch (const std::exception &) {
    }
    // Without a readable version there is no proof that the data is unchanged, so the hashes are
    // emptied; the next load empties them too, because versaoLida_ is then empty.
    if (!versao || !versaoLida_ || !(*versao == *versaoLida_)) {
        pedidos_.clear();
        cartoes_.clear();
        clientes_.clear();
        fotos_.clear();
    }
    versaoLida_ = versao;
    endResetModel();
}

int PedidoListaModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : linhas_;
}

bool PedidoListaModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && linhas_ < carga_.size();
}

void PedidoListaModel::fetchMore(const QModelIndex &parent) {
    if (!canFetchMore(parent))
        return;
    const int mais = int(qMin<qsizetype>(kLinhas, carga_.size() - linhas_));
    // The last row is inclusive. With 130 orders the view gets 60, then rows 60 to 119, then 120
    // to 129.
    beginInsertRows({}, linhas_, linhas_ + mais - 1);
    linhas_ += mais;
    endInsertRows();
}

QVariant PedidoListaModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !temLinha(index.row()))
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return titulo(*pedido(index.row()));
    return {};
}

QString PedidoListaModel::titulo(const Pedido &pedido) {
    return tr("Pedido #") + (pedido.codigo ? *pedido.codigo : QString::number(pedido.id.value_or(0)));
}

// The pointer goes into the hash, where a later insert can move the entries, so use it before
// asking for another row.
const Pedido *PedidoListaModel::pedido(int row) const {
    if (!temLinha(row))
        return nullptr;
    const qint64 id = carga_.id(row);
    auto it = pedidos_.constFind(id);
    if (it == pedidos_.constEnd()) {
        // lerPagina leaves an entry for each id of the page, even when the read fails, so the
        // second lookup finds one.
        lerPagina(row);
        it = pedidos_.constFind(id);
    }
    return &*it;
}

const CartaoPedido *PedidoListaModel::cartao(int row) const {
    if (!temLinha(row))
        return nullptr;
    const qint64 id = carga_.id(row);
    if (const auto it = cartoes_.constFind(id); it != cartoes_.constEnd())
        return &*it;
    const Pedido &p = *pedido(row);
    const qint64 idCliente = p.idCliente;
    if (!clientes_.contains(idCliente)) {
        std::optional<Cliente> cliente;
        QPixmap foto;
        try {
            cliente = db_.getCliente(idCliente);
            if (cliente)
                if (const auto f = db_.getClienteFotoPadrao(idCliente); f && f->foto)
                    foto = circulo(*f->foto, kFoto);
        } catch (const std::exception &e) {
            qWarning().noquote() << "❌ [PEDIDOS] cliente" << idCliente << ":" << e.what();
        }
        // Stored also when the client is missing or the read failed, so repainting does not query
        // again for each of that client's orders.
        clientes_.insert(idCliente, cliente);
        fotos_.insert(idCliente, foto);
    }
    return &*cartoes_.insert(id, CartaoPedido{p, clientes_.value(idCliente), fotos_.value(idCliente)});
}

void PedidoListaModel::lerPagina(int row) const {
    // Row 57 gives inicio 40. With 60 rows handed over, rows 40 to 59 are read; once more rows
    // arrive, row 60 starts from 40 again and asks only for the ids still absent.
    const int inicio = row - row % kPagina;
    QList<qint64> ids;
    for (int i = inicio; i < qMin(linhas_, inicio + kPagina); ++i)
        if (!pedidos_.contains(carga_.id(i)))
            ids << carga_.id(i);
    try {
        for (const Pedido &p : db_.getPedidosByIds(ids))
            pedidos_.insert(*p.id, p);
    } catch (const std::exception &e) {
        qWarning().noquote() << "❌ [PEDIDOS] leitura da página:" << e.what();
    }
    // A row that vanished since the load still draws (as an empty order) rather than fail.
    for (const qint64 id : ids)
        if (!pedidos_.contains(id))
            pedidos_.insert(id, Pedido{.id = id});
}
