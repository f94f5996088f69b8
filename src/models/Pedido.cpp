/*
 * Maps an order to and from its pedidos row, makes the code of a new order and answers what state
 * an order is in. The state questions store nothing: each is worked out from status, sincronizado,
 * the ERP's id and code, and the error text with its kind. They build on one another, with
 * somenteConsulta joining most of them, so a change in a small one such as aguardaEstadoErp also
 * moves the wider ones.
 */
#include "models/Pedido.h"

#include <QRandomGenerator>
#include <QStringList>

using namespace rowmodel;

const RowSchema<Pedido> &Pedido::schema() {
    // The columns from servidor_updated_at down are Lenient, so an unreadable value there reads as
    // none or false and does not cost the whole order. The amounts take Default{0.0}, which lets
    // totals be summed without a check for NULL.
    static const RowSchema<Pedido> schema(
        QStringLiteral("pedidos"),
        {
            column("id", &Pedido::id),
            column("codigo", &Pedido::codigo),
            column("id_vendedor", &Pedido::idVendedor),
            column("id_loja", &Pedido::idLoja),
            column("cod_filial", &Pedido::codFilial),
            column("id_cliente", &Pedido::idCliente),
            column("id_tabela_preco", &Pedido::idTabelaPreco),
            column("id_rota", &Pedido::idRota),
            column("id_forma", &Pedido::idForma),
            column("id_condicao", &Pedido::idCondicao),
            column("data_pedido", &Pedido::dataPedido),
            column("valor_total", &Pedido::valorTotal, Default{0.0}, IntegerAsReal{}),
            column("subtotal", &Pedido::subtotal, Default{0.0}, IntegerAsReal{}),
            column("desconto", &Pedido::desconto, Default{0.0}, IntegerAsReal{}),
            column("desconto_percentual", &Pedido::descontoPercentual, Default{0.0}, IntegerAsReal{}),
            column("acrescimo", &Pedido::acrescimo, Default{0.0}, IntegerAsReal{}),
            column("acrescimo_percentual", &Pedido::acrescimoPercentual, Default{0.0}, IntegerAsReal{}),
            column("frete", &Pedido::frete, Default{0.0}, IntegerAsReal{}),
            column("seguro", &Pedido::seguro, Default{0.0}, IntegerAsReal{}),
            column("outras_despesas", &Pedido::outrasDespesas, Default{0.0}, IntegerAsReal{}),
            column("observacoes", &Pedido::observacoes),
            column("status", &Pedido::status),
            column("tipo", &Pedido::tipo),
            column("data_criacao", &Pedido::dataCriacao),
            column("ultima_sincronizacao", &Pedido::ultimaSincronizacao),
            column("sincronizado", &Pedido::sincronizado),
            column("id_ped_venda_hadrel", &Pedido::idPedVendaHadrel),
            column("cod_ped_venda_hadrel", &Pedido::codPedVendaHadrel),
            column("id_pessoa_cliente", &Pedido::idPessoaCliente),
            column("erro_envio", &Pedido::erroEnvio),
            column("cliente_snapshot", &Pedido::clienteSnapshot),
            column("servidor_updated_at", &Pedido::servidorUpdatedAt, Lenient{}),
            column("alterado_via_erp", &Pedido::alteradoViaErp, Default{false}, Lenient{}),
            column("erro_tipo", &Pedido::erroTipo, Lenient{}),
            column("alterado_apos_envio", &Pedido::alteradoAposEnvio, Default{false}, Lenient{}),
            column("conteudo_enviado", &Pedido::conteudoEnviado, Lenient{}),
            column("aviso_escritorio", &Pedido::avisoEscritorio, Lenient{}),
            column("conteudo_em_envio", &Pedido::conteudoEmEnvio, Lenient{}),
            column("alteracoes_erp", &Pedido::alteracoesErp, Lenient{}),
            column("sem_tabela_preco", &Pedido::semTabelaPreco, Default{false}, Lenient{}),
        });
    return schema;
}

QString Pedido::gerarCodigo(qint64 numero, const QDateTime &data) {
    // A fresh generator per call; the codes need no cryptographic strength.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    return gerarCodigo(numero, data, random);
}

QString Pedido::gerarCodigo(qint64 numero, const QDateTime &data, QRandomGenerator &random) {
    static const QLatin1StringView kAlfabeto("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const QDate dia = data.date();
    // The number is not padded, while day and month take two digits each: 123 on 5 March starts
    // "1230503". The year is not part of the code. An invalid date has day and month 0 and gives
    // "0000".
    QString codigo = QString::number(numero) + QStringLiteral("%1%2")
                                                   .arg(dia.day(), 2, 10, QLatin1Char('0'))
                                                   .arg(dia.month(), 2, 10, QLatin1Char('0'));
    // bounded excludes its upper limit, so the index runs from 0 to 35 and stays inside the 36
    // characters. Four draws give 1,679,616 endings for one number and day; a generator with the
    // same seed repeats the same code.
    for (int i = 0; i < 4; ++i)
        codigo += QChar(kAlfabeto.at(random.bounded(int(kAlfabeto.size()))));
    return codigo;
}

bool Pedido::cancelamentoPendente() const {
    // An error text counts as a sign that the server knows the order even without an ERP id or
    // code. With neither, the result is false although cancelamentoPorEnviar() is true.
    const bool conhecido = erpTemPedido() || (erroEnvio && !erroEnvio->isEmpty());
    return cancelamentoPorEnviar() && conhecido;
}

bool Pedido::erpTemPedido() const {
    // The id counts by being present, whatever its value; the code counts only when it holds more
    // than blanks.
    return idPedVendaHadrel || (codPedVendaHadrel && !codPedVendaHadrel->trimmed().isEmpty());
}

std::optional<TipoMotivo> Pedido::tipoMotivo() const {
    return tipomotivo::doMotivo(erroEnvio, erroTipo);
}

bool Pedido::aguardaEstadoErp() const {
    // An order without a kind leaves here too, since an empty optional differs from every value.
    if (erroTipo != TipoMotivo::dispensado)
        return false;
    // A dismissed cancellation is stored as a cancellation the server took (nothing sends it
    // again); a dismissed change as an order sent and not yet read back from the server.
    return status == QLatin1String("cancelado") ? sincronizado
                                                : status == QLatin1String("enviado") && !sincronizado;
}

bool Pedido::dispensado() const {
    // A dismissed closing notice is a kind left without its reason. semMotivo(), and comMotivo()
    // without a text, drop the kind as well, so neither can produce this state: erroEnvio has to
    // be cleared alone.
    return erroTipo == TipoMotivo::dispensado ||
           (erroTipo == TipoMotivo::encerradoAntesDaAlteracao && !tipoMotivo());
}

bool Pedido::fechadoNoErp() const {
    return status == QLatin1String("fechado");
}

bool Pedido::canceladoNoErp() const {
    // A dismissed cancellation is also stored as "cancelado" and synchronised, so the last test is
    // what tells it from one the ERP really holds.
    return status == QLatin1String("cancelado") && sincronizado && !aguardaEstadoErp();
}

bool Pedido::cancelamentoPorEnviar() const {
    return status == QLatin1String("cancelado") && !sincronizado;
}

// Every "cancelado" order ends up read-only: not synchronised, it waits to be sent; synchronised,
// it is either cancelled in the ERP or waiting for the ERP's state.
bool Pedido::somenteConsulta() const {
    // An order the ERP closed or cancelled before a change saved here reached it is only read
    // until the ERP's copy replaces it, whatever its status reads meanwhile.
    return fechadoNoErp() || canceladoNoErp() || cancelamentoPorEnviar() || aguardaEstadoErp() ||
           dispensado() || erroTipo == TipoMotivo::encerradoAntesDaAlteracao;
}

bool Pedido::candidatoDoEnvio() const {
    static const QStringList statuses{QStringLiteral("finalizado"), QStringLiteral("enviado"),
                                      QStringLiteral("erro_sync")};
    // "erro_sync" keeps an order in line for another try. "cancelado" is absent because a
    // cancellation is told by cancelamentoPorEnviar(). alteracaoPorEnviar() relies on this test,
    // so a new status here also widens what is shielded from a merge.
    return !sincronizado && statuses.contains(status) && erroTipo != TipoMotivo::dispensado;
}

Pedido Pedido::fromMap(const QVariantMap &row) {
    return schema().fromMap(row);
}

QVariantMap Pedido::toMap() const {
    return schema().toMap(*this);
}
