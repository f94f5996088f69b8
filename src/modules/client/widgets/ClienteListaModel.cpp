/*
 * Serves the shown clients as list rows and reads their phones, photo and refused contacts in the
 * background when first asked for. A row holds a position in the state object's items, copied by
 * atualizar. Asking detalhes for a client not yet read queues its id in pedidos_; a timer then has
 * lerPendentes move the queue to emLeitura_ and read it in one worker task. The result fills
 * detalhes_ and detalhesChegaram names the rows concerned. geracao_ ties each read to the cache it
 * was started for.
 */
#include "modules/client/widgets/ClienteListaModel.h"

#include "database/DatabaseHelper.h"
#include "utils/ErrorText.h"
#include "utils/WorkerTask.h"

#include <QDebug>
#include <QTimer>

namespace {

constexpr int kFotoPx = 112; // the 56-pixel avatar on a double-density screen

} // namespace

ClienteListaModel::ClienteListaModel(const ClienteListaEstado &estado, DatabaseHelper &database,
                                     QObject *parent)
    : QAbstractListModel(parent)
    , estado_(estado)
    , database_(database)
    , agendador_(new QTimer(this)) {
    // A zero interval fires once control is back in the event loop, so the rows drawn in one pass
    // are read as one batch.
    agendador_->setSingleShot(true);
    agendador_->setInterval(0);
    connect(agendador_, &QTimer::timeout, this, &ClienteListaModel::lerPendentes);
}

// To be called after the state's shown list changes, since linhas_ is a copy. The details already
// read are kept.
void ClienteListaModel::atualizar() {
    beginResetModel();
    linhas_ = estado_.exibidos();
    endResetModel();
}

void ClienteListaModel::limparDetalhes() {
    detalhes_.clear();
    pedidos_.clear();
    pedidosComRecusa_.clear();
    emLeitura_.clear();
    // A read under way is not cancelled; its completion finds another number here and drops the
    // result. With emLeitura_ cleared, the same ids can be queued again at once.
    ++geracao_;
}

const ClienteListaEstado::Item *ClienteListaModel::item(int row) const {
    if (row < 0 || row >= linhas_.size())
        return nullptr;
    const int posicao = linhas_.at(row);
    return posicao >= 0 && posicao < estado_.itens().size() ? &estado_.item(posicao) : nullptr;
}

bool ClienteListaModel::vinculado(int row) const {
    const ClienteListaEstado::Item *i = item(row);
    return i && i->cliente.id && estado_.vinculado(*i->cliente.id);
}

// A client without an id matches no number; -1 means the client is not among the shown rows.
int ClienteListaModel::rowOf(qint64 idCliente) const {
    for (int row = 0; row < linhas_.size(); ++row)
        if (const ClienteListaEstado::Item *i = item(row); i && i->cliente.id == idCliente)
            return row;
    return -1;
}

// Falls back to the client's own number, tagged "TEL", while the details are unread or hold no
// phones. The type is matched in upper case, so "Celular" and "celular" both set the last value to
// true.
QList<ClienteListaModel::Telefone> ClienteListaModel::telefones(const Detalhes *detalhes,
                                                                const Cliente &cliente) {
    QList<Telefone> linhas;
    if (!detalhes || detalhes->telefones.isEmpty()) {
        if (cliente.telefone && !cliente.telefone->isEmpty())
            linhas.append({*cliente.telefone, QStringLiteral("TEL"), false});
        return linhas;
    }
    for (const auto &[numero, tipo] : detalhes->telefones) {
        if (numero.isEmpty())
            continue;
        const QString tipoMaiusculo = tipo.toUpper();
        linhas.append({numero, tipo.isEmpty() ? QStringLiteral("TEL") : tipoMaiusculo,
                       tipoMaiusculo.contains(QLatin1String("CELULAR"))});
    }
    return linhas;
}

// Null means not read yet, and the call itself queues the read; detalhesSeLidos looks without
// queueing. A client without an id gets an empty entry instead, as there is nothing to wait for.
// The pointer leads into the cache, so use it at once and do not keep it.
const ClienteListaModel::Detalhes *ClienteListaModel::detalhes(int row) const {
    const ClienteListaEstado::Item *i = item(row);
    if (!i)
        return nullptr;
    const Cliente &c = i->cliente;
    if (!c.id) {
        static const Detalhes semId;
        return &semId;
    }
    const auto found = detalhes_.constFind(*c.id);
    if (found != detalhes_.constEnd())
        return &*found;
    // An id being read is not queued twice. After a failed batch it leaves emLeitura_, so the next
    // call queues it again.
    if (!emLeitura_.contains(*c.id)) {
        pedidos_.insert(*c.id);
        if (i->erroEnvio)
            pedidosComRecusa_.insert(*c.id);
        if (!agendador_->isActive())
            const_cast<QTimer *>(agendador_)->start();
    }
    return nullptr;
}

const ClienteListaModel::Detalhes *ClienteListaModel::detalhesSeLidos(int row) const {
    const ClienteListaEstado::Item *i = item(row);
    if (!i || !i->cliente.id)
        return nullptr;
    const auto found = detalhes_.constFind(*i->cliente.id);
    return found != detalhes_.constEnd() ? &*found : nullptr;
}

QString ClienteListaModel::textoRecusa(const ClienteListaEstado::Item &item, const Detalhes *detalhes) {
    if (!item.erroEnvio)
        return {};
    // The kind's words first, then the reason: the client's own, then its first refused contact.
    QStringList partes;
    if (const std::optional<RegistroRecusado> proprio = RegistroRecusado::doCliente(item.cliente))
        partes << RegistroRecusado::resumo(*proprio);
    if (detalhes && !detalhes->recusados.isEmpty()) {
        QString contatos = RegistroRecusado::resumo(detalhes->recusados.first(), true);
        // Three refused contacts give the first one's summary and " e mais 2"; a single one adds
        // nothing.
        if (const qsizetype resto = detalhes->recusados.size() - 1; resto > 0)
            contatos += QStringLiteral(" e mais %1").arg(resto);
        partes << contatos;
    }
    return partes.join(QStringLiteral("; "));
}

// A failure is logged and gives an empty list, dropping numbers already gathered, so the caller
// cannot tell it from a client without phones; telefones then shows the client's own number.
QList<QPair<QString, QString>> ClienteListaModel::obterTodosTelefones(DatabaseHelper &database,
                                                                      std::optional<qint64> id) {
    QList<QPair<QString, QString>> telefones;
    if (!id)
        return telefones;
    try {
        for (const TelefoneCliente &t : database.getTelefonesCliente(*id))
            telefones.append({t.telefone, t.descTipoTelefone.value_or(QString())});
    } catch (const std::exception &e) {
        qWarning().noquote() << "⚠️ [CLIENTES] telefones do cliente" << *id << "não lidos:" << e.what();
        telefones.clear();
    }
    return telefones;
}

void ClienteListaModel::lerPendentes() {
    if (pedidos_.isEmpty())
        return;
    // The queue is copied and emptied before the task starts, so ids asked for meanwhile form the
    // next batch.
    const QList<qint64> ids(pedidos_.cbegin(), pedidos_.cend());
    const QSet<qint64> comRecusa = pedidosComRecusa_;
    pedidos_.clear();
    pedidosComRecusa_.clear();
    for (const qint64 id : ids)
        emLeitura_.insert(id);
    leituras_ += int(ids.size());
    struct Lido {
        qint64 id;
        QImage foto;
        QList<QPair<QString, QString>> telefones;
        QList<RegistroRecusado> recusados;
        QString falha; // why the refused contacts were not read
    };
    DatabaseHelper *database = &database_;
    const int geracao = geracao_;
    // The work function captures copies and the database pointer, not the model, so the members
    // are touched only in the completion function.
    worker::run(
        this,
        [database, ids, comRecusa] {
            QList<Lido> lidos;
            for (const qint64 id : ids) {
                Lido lido{id, {}, obterTodosTelefones(*database, id), {}, {}};
                if (comRecusa.contains(id)) {
                    // Phones, refused contacts and photo each handle their own failure, so one
                    // that fails leaves the others usable. Only this one is also reported through
                    // falha.
                    try {
                        lido.recusados = database->getContatosRecusados(id);
                    } catch (const std::exception &e) {
                        lido.falha = errorText(e);
                        qWarning().noquote() << "⚠️ [CLIENTES] contatos recusados do cliente" << id
                                             << "não lidos:" << lido.falha;
                    }
                }
                try {
                    if (const auto foto = database->getClienteFotoPadrao(id);
                        foto && foto->foto && !foto->foto->isEmpty()) {
                        QImage imagem = QImage::fromData(*foto->foto);
                        // Data that cannot be decoded leaves the photo null. Expanding makes the
                        // shorter side 112, so an 800x400 photo becomes 224x112 and still covers
                        // the square.
                        if (!imagem.isNull())
                            lido.foto = imagem.scaled(kFotoPx, kFotoPx, Qt::KeepAspectRatioByExpanding,
                                                      Qt::SmoothTransformation);
                    }
                } catch (const std::exception &e) {
                    qWarning().noquote()
                        << "⚠️ [CLIENTES] foto do cliente" << id << "não lida:" << e.what();
                }
                lidos.append(std::move(lido));
            }
            return lidos;
        },
        [this, geracao, ids](WorkerOutcome<QList<Lido>> outcome) {
            if (geracao != geracao_)
                return;
            if (!outcome.value) {
                // Read again when next drawn.
                const QString motivo = errorText(outcome.error);
                for (const qint64 id : ids) {
                    emLeitura_.remove(id);
                    emit detalhesFalharam(id, motivo);
                }
                return;
            }
            QSet<qint64> chegaram;
            for (const Lido &lido : *outcome.value) {
                emLeitura_.remove(lido.id);
                // An entry is stored even when its refused contacts failed, so it is not read
                // again until limparDetalhes.
                detalhes_.insert(lido.id, {lido.foto, lido.telefones, lido.recusados});
                chegaram.insert(lido.id);
            }
            // Signals wait until the whole batch is stored, so a slot that asks the model finds
            // complete data.
            for (const Lido &lido : *outcome.value)
                if (!lido.falha.isEmpty())
                    emit detalhesFalharam(lido.id, lido.falha);
            // Rows are looked up now because the list may have been reset during the read; a
            // client no longer shown gives no row.
            QList<int> rows;
            for (int row = 0; row < linhas_.size(); ++row)
                if (const ClienteListaEstado::Item *i = item(row);
                    i && i->cliente.id && chegaram.contains(*i->cliente.id))
                    rows.append(row);
            emit detalhesChegaram(rows);
        });
}

int ClienteListaModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(linhas_.size());
}

QVariant ClienteListaModel::data(const QModelIndex &index, int role) const {
    const ClienteListaEstado::Item *i = index.isValid() ? item(index.row()) : nullptr;
    if (!i)
        return {};
    const Cliente &c = i->cliente;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return c.razaoSocial;
    case Qt::UserRole:
        return c.id ? QVariant(*c.id) : QVariant();
    default:
        return {};
    }
}
