#include "models/RegistroRecusado.h"

#include <algorithm>

namespace {

QString semBrancos(const std::optional<QString> &texto) {
    return texto.value_or(QString()).simplified();
}

// " de <client>" when the client has a name.
QString doCliente(const QString &cliente) {
    const QString nome = cliente.simplified();
    return nome.isEmpty() ? QString() : QStringLiteral(" de ") + nome;
}

QString codigoDoPedido(const std::optional<QString> &codigo, qint64 id) {
    const QString texto = semBrancos(codigo);
    return texto.isEmpty() ? QStringLiteral("nº %1").arg(id) : texto;
}

} // namespace

QString RegistroRecusado::pedido(const std::optional<QString> &codigo, qint64 id, const QString &cliente) {
    return QStringLiteral("Pedido ") + codigoDoPedido(codigo, id) + doCliente(cliente);
}

QString RegistroRecusado::cancelamento(const std::optional<QString> &codigo, qint64 id,
                                       const QString &cliente) {
    return QStringLiteral("Cancelamento do pedido ") + codigoDoPedido(codigo, id) + doCliente(cliente);
}

QString RegistroRecusado::cliente(const QString &razaoSocial) {
    const QString nome = razaoSocial.simplified();
    return nome.isEmpty() ? QStringLiteral("Cliente sem nome") : QStringLiteral("Cliente ") + nome;
}

QString RegistroRecusado::endereco(const std::optional<QString> &rua, const std::optional<QString> &numero,
                                   const std::optional<QString> &cidade, const QString &cliente) {
    QString lugar = semBrancos(rua);
    if (!lugar.isEmpty() && !semBrancos(numero).isEmpty())
        lugar += QStringLiteral(", ") + semBrancos(numero);
    if (lugar.isEmpty())
        lugar = semBrancos(cidade);
    return QStringLiteral("Endereço") + (lugar.isEmpty() ? QString() : QLatin1Char(' ') + lugar) +
           doCliente(cliente);
}

QString RegistroRecusado::email(const QString &email, const QString &cliente) {
    return QStringLiteral("E-mail ") + email.simplified() + doCliente(cliente);
}

QString RegistroRecusado::telefone(const QString &telefone, const QString &cliente) {
    return QStringLiteral("Telefone ") + telefone.simplified() + doCliente(cliente);
}

QString RegistroRecusado::motivoCurto(const QString &texto) {
    QString motivo = texto.simplified();
    // What the uploads write around the server's words, so that a stored reason reads as the
    // run that met it said it.
    for (const QString &prefixo :
         {QStringLiteral("Exception: "), prefixoFalhaCriar(), prefixoFalhaAtualizar()})
        if (motivo.startsWith(prefixo))
            motivo = motivo.mid(prefixo.size());
    // One closing full stop is left to the sentence the reason sits in.
    if (motivo.endsWith(QLatin1Char('.')) && !motivo.endsWith(QStringLiteral("..")))
        motivo.chop(1);
    if (motivo.size() > kMaxMotivo)
        motivo = motivo.left(kMaxMotivo).trimmed() + QStringLiteral("…");
    return motivo;
}

QString RegistroRecusado::listar(const QList<RegistroRecusado> &recusas, int total, int mostrar) {
    QStringList partes;
    for (const RegistroRecusado &r : recusas) {
        if (partes.size() == mostrar)
            break;
        partes.append(QStringLiteral("%1: “%2”").arg(r.registro, motivoCurto(r.motivo)));
    }
    QString texto = partes.join(QStringLiteral("; "));
    if (const int resto = total - int(partes.size()); resto > 0 && !partes.isEmpty())
        texto += QStringLiteral(" e mais %1").arg(resto);
    return texto;
}

RegistroRecusado::Situacao RegistroRecusado::situacaoDe(TipoMotivo tipo, bool cancelamento) {
    switch (tipo) {
    case TipoMotivo::recusa:
    case TipoMotivo::dispensado:
        break;
    case TipoMotivo::correcao:
        return Situacao::corrigir;
    case TipoMotivo::falha:
        return Situacao::falhou;
    case TipoMotivo::resposta:
        return Situacao::respostaDoServidor;
    case TipoMotivo::bloqueio:
        return Situacao::clienteBloqueado;
    case TipoMotivo::aguardaErp:
        return Situacao::recebidoAguardaErp;
    case TipoMotivo::alteracaoRecusada:
        return Situacao::alteracaoRecusada;
    }
    return cancelamento ? Situacao::cancelamentoRecusado : Situacao::recusado;
}

QString RegistroRecusado::rotulo(Situacao situacao) {
    switch (situacao) {
    case Situacao::recusado:
        return QStringLiteral("Recusado pelo servidor");
    case Situacao::cancelamentoRecusado:
        return QStringLiteral("Cancelamento recusado pelo servidor");
    case Situacao::alteracaoRecusada:
        return QStringLiteral("Alteração recusada pelo servidor");
    case Situacao::respostaDoServidor:
        return QStringLiteral("Resposta do servidor, a resolver com o escritório");
    case Situacao::corrigir:
    case Situacao::aguardaCorrecao:
    case Situacao::aguardaEnvioCliente:
    case Situacao::aguardaErp:
        return QStringLiteral("Não pode ser enviado ainda");
    case Situacao::clienteBloqueado:
        return QStringLiteral("Cliente bloqueado no ERP");
    case Situacao::recebidoAguardaErp:
        return QStringLiteral("Recebido pelo servidor, aguarda a entrada no ERP");
    case Situacao::falhou:
        break;
    }
    return QStringLiteral("Não enviado por falha na comunicação");
}

QString RegistroRecusado::linha(const RegistroRecusado &r) {
    const QString motivo = motivoCurto(r.motivo);
    const QString nome = r.registro + QStringLiteral(" — ");
    const QString cliente =
        r.aguarda.simplified().isEmpty() ? QStringLiteral("sem nome") : r.aguarda.simplified();
    switch (r.situacao) {
    case Situacao::recusado:
        return nome +
               QStringLiteral("recusado pelo servidor: “%1”. Corrija e sincronize novamente.").arg(motivo);
    case Situacao::cancelamentoRecusado:
        return nome + QStringLiteral("recusado pelo servidor: “%1”. Resolva com o escritório.").arg(motivo);
    case Situacao::alteracaoRecusada:
        return nome + QStringLiteral("a alteração salva neste computador não chegou ao ERP; o servidor "
                                     "respondeu: “%1”. Resolva com o escritório.")
                          .arg(motivo);
    case Situacao::respostaDoServidor:
        return nome + QStringLiteral("o servidor respondeu: “%1”. Sincronizar de novo não muda a resposta: "
                                     "resolva com o escritório.")
                          .arg(motivo);
    case Situacao::corrigir:
        return nome + QStringLiteral("não pode ser enviado: %1. Corrija-o neste computador.").arg(motivo);
    case Situacao::clienteBloqueado:
        return nome +
               QStringLiteral("não pode ser enviado: %1. Só o escritório pode desbloquear o cliente no "
                              "ERP; nada a corrigir neste computador.")
                   .arg(motivo);
    case Situacao::aguardaCorrecao:
        return nome +
               QStringLiteral("aguarda a correção do cliente %1. Nada a corrigir no pedido.").arg(cliente);
    case Situacao::aguardaEnvioCliente:
        return nome + QStringLiteral("aguarda o envio do cliente %1, que não chegou ao ERP por falha na "
                                     "comunicação. O cliente vai primeiro na próxima sincronização; nada a "
                                     "corrigir no pedido.")
                          .arg(cliente);
    case Situacao::aguardaErp:
        return nome + QStringLiteral(
                          "aguarda o ERP cadastrar o cliente %1. Nada a corrigir: será enviado em seguida.")
                          .arg(cliente);
    case Situacao::recebidoAguardaErp:
        return nome +
               QStringLiteral("recebido pelo servidor, aguarda a entrada no ERP. Nada a corrigir e nada "
                              "a reenviar.");
    case Situacao::falhou:
        return nome + QStringLiteral("não enviado por falha na comunicação (%1). Será enviado na próxima "
                                     "sincronização.")
                          .arg(motivo);
    }
    return nome + motivo;
}

QList<RegistroRecusado> RegistroRecusado::ordenados(QList<RegistroRecusado> registros) {
    std::stable_partition(registros.begin(), registros.end(),
                          [](const RegistroRecusado &r) { return r.doServidor(); });
    return registros;
}

QStringList RegistroRecusado::linhas(const QList<RegistroRecusado> &registros, int total, int mostrar) {
    QStringList texto;
    for (const RegistroRecusado &r : ordenados(registros)) {
        if (texto.size() == mostrar)
            break;
        texto.append(linha(r));
    }
    if (const int resto = total - int(texto.size()); resto > 0 && !texto.isEmpty())
        texto.append(QStringLiteral("E mais %1.").arg(resto));
    return texto;
}

QStringList RegistroRecusado::linhasComAviso(const QList<RegistroRecusado> &registros, int mostrar) {
    QStringList texto;
    for (const RegistroRecusado &r : ordenados(registros)) {
        if (texto.size() == mostrar)
            break;
        texto.append(linha(r));
    }
    if (registros.size() > texto.size() && !texto.isEmpty())
        texto.append(QStringLiteral("Os demais estão no aviso de registros não enviados da tela inicial."));
    return texto;
}

QString RegistroRecusado::titulo(const QList<RegistroRecusado> &registros) {
    const auto recebidos = std::count_if(registros.begin(), registros.end(), [](const RegistroRecusado &r) {
        return r.situacao == Situacao::recebidoAguardaErp;
    });
    const int naoEnviados = int(registros.size() - recebidos);
    if (recebidos == 0)
        return titulo(naoEnviados);
    const QString aguardam = recebidos == 1
                                 ? QStringLiteral("Um pedido aguarda a entrada no ERP")
                                 : QStringLiteral("%1 pedidos aguardam a entrada no ERP").arg(recebidos);
    if (naoEnviados == 0)
        return aguardam;
    return titulo(naoEnviados) + QStringLiteral("; ") +
           (recebidos == 1 ? QStringLiteral("um") : QString::number(recebidos)) +
           aguardam.mid(aguardam.indexOf(QLatin1Char(' ')));
}

QString RegistroRecusado::titulo(int total) {
    return total == 1 ? QStringLiteral("Um registro não foi enviado")
                      : QStringLiteral("%1 registros não foram enviados").arg(total);
}
