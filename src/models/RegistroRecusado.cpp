/*
 * Turns records that were refused, failed or are still waiting into the Portuguese text shown to
 * the seller. A stored kind of reason and a few facts about the order first become a Situacao;
 * that value then decides the group, the label, the sentence and the kind of dismissal. The reason
 * text passes through a chain of clean-ups before it is quoted. Single lines are then ordered, cut
 * to a number of lines and summed up in a title. No state is kept between calls.
 */
#include "models/RegistroRecusado.h"

#include "shared/errors/ErpAnswerError.h"

#include <algorithm>

namespace {

// An absent text and a blank one both come out empty, so callers need only one test. Inner runs of
// whitespace shrink to one space as well: "Rua   A " becomes "Rua A".
QString semBrancos(const std::optional<QString> &texto) {
    return texto.value_or(QString()).simplified();
}

// " de <client>" when the client has a name.
QString deCliente(const QString &cliente) {
    // The separating space belongs to the result, so callers append it without a test and a blank
    // name leaves no trailing space.
    const QString nome = cliente.simplified();
    return nome.isEmpty() ? QString() : QStringLiteral(" de ") + nome;
}

// An order without a code is named by its id: a blank code with id 42 gives "nº 42".
QString codigoDoPedido(const std::optional<QString> &codigo, qint64 id) {
    const QString texto = semBrancos(codigo);
    return texto.isEmpty() ? QStringLiteral("nº %1").arg(id) : texto;
}

// Works on its own copy, for a sentence that ends up after a colon or a semicolon. The emptiness
// test guards the access to the first character; a leading digit stays as it is.
QString minusculaInicial(QString texto) {
    if (!texto.isEmpty())
        texto[0] = texto.at(0).toLower();
    return texto;
}

} // namespace

// Code " 123 " without a client name gives "Pedido 123"; no code, id 7 and a blank client give
// "Pedido nº 7".
QString RegistroRecusado::pedido(const std::optional<QString> &codigo, qint64 id, const QString &cliente) {
    return QStringLiteral("Pedido ") + codigoDoPedido(codigo, id) + deCliente(cliente);
}

QString RegistroRecusado::cancelamento(const std::optional<QString> &codigo, qint64 id,
                                       const QString &cliente) {
    return QStringLiteral("Cancelamento do pedido ") + codigoDoPedido(codigo, id) + deCliente(cliente);
}

QString RegistroRecusado::cliente(const QString &razaoSocial) {
    const QString nome = razaoSocial.simplified();
    return nome.isEmpty() ? QStringLiteral("Cliente sem nome") : QStringLiteral("Cliente ") + nome;
}

QString RegistroRecusado::endereco(const std::optional<QString> &rua, const std::optional<QString> &numero,
                                   const std::optional<QString> &cidade, const QString &cliente) {
    // The house number is used only behind a street, and the city only when there is no street.
    // "Rua A" with "10" gives "Endereço Rua A, 10"; a number without a street is dropped in favour
    // of the city; with none of them, "Endereço" stands alone before the client.
    QString lugar = semBrancos(rua);
    if (!lugar.isEmpty() && !semBrancos(numero).isEmpty())
        lugar += QStringLiteral(", ") + semBrancos(numero);
    if (lugar.isEmpty())
        lugar = semBrancos(cidade);
    return QStringLiteral("Endereço") + (lugar.isEmpty() ? QString() : QLatin1Char(' ') + lugar) +
           deCliente(cliente);
}

QString RegistroRecusado::email(const QString &email, const QString &cliente) {
    return QStringLiteral("E-mail ") + email.simplified() + deCliente(cliente);
}

QString RegistroRecusado::telefone(const QString &telefone, const QString &cliente) {
    return QStringLiteral("Telefone ") + telefone.simplified() + deCliente(cliente);
}

// Each prefix is tried once, in the listed order, and the trim after a removal brings the next one
// to the start of the text. "Exception: " must therefore come first: one that stands behind a
// create or update prefix is kept.
QString RegistroRecusado::palavras(const QString &texto) {
    QString motivo = texto.trimmed();
    // What the uploads write around the server's words, so that a stored reason reads as the
    // run that met it said it.
    for (const QString &prefixo :
         {QStringLiteral("Exception: "), prefixoFalhaCriar(), prefixoFalhaAtualizar()})
        if (motivo.startsWith(prefixo))
            motivo = motivo.mid(prefixo.size()).trimmed();
    // The advice is removed only where it closes the text; the last trim takes any space that
    // stood between it and the reason.
    if (motivo.endsWith(ErpAnswerError::conselhoNaoEncontrado()))
        motivo.chop(ErpAnswerError::conselhoNaoEncontrado().size());
    return motivo.trimmed();
}

// Flattens line breaks and repeated spaces so that the reason fits inside a sentence. "Sem
// estoque." loses its stop, while "Aguarde..." keeps all three, since an ellipsis is not a closing
// stop.
QString RegistroRecusado::motivoInteiro(const QString &texto) {
    QString motivo = palavras(texto).simplified();
    // One closing full stop is left to the sentence the reason sits in.
    if (motivo.endsWith(QLatin1Char('.')) && !motivo.endsWith(QStringLiteral("..")))
        motivo.chop(1);
    return motivo;
}

// The limit applies to the cleaned reason, so removed prefixes and the closing stop do not use up
// room.
QString RegistroRecusado::motivoCurto(const QString &texto) {
    const QString motivo = motivoInteiro(texto);
    if (motivo.size() <= kMaxMotivo)
        return motivo;
    // After the last word that ends within the room; a single word longer than that is cut.
    const qsizetype espaco = motivo.left(kMaxMotivo + 1).lastIndexOf(QLatin1Char(' '));
    // Looking one character past the limit keeps a word that ends exactly on it. Were the limit
    // 11, "Falta pagar tudo" would have its last space at index 11 and give "Falta pagar…".
    // Without a space the search returns -1 and the cut falls at the limit. The ellipsis comes on
    // top, so the result can be one character longer than kMaxMotivo.
    return motivo.left(espaco > 0 ? espaco : kMaxMotivo).trimmed() + QStringLiteral("…");
}

QString RegistroRecusado::motivoEncerradoAntesDaAlteracao(bool cancelado) {
    return cancelado ? QStringLiteral("Pedido cancelado no ERP antes de receber a alteração.")
                     : QStringLiteral("Pedido fechado no ERP antes de receber a alteração.");
}

// Maps a stored kind of reason to a situation. The two flags matter to few kinds: erpTemPedido
// only to dispensado, and cancelamento only to recusa and encerradoAntesDaAlteracao. For the
// latter it tells an order the ERP cancelled from one it closed.
RegistroRecusado::Situacao RegistroRecusado::situacaoDe(TipoMotivo tipo, bool cancelamento,
                                                        bool erpTemPedido) {
    switch (tipo) {
    case TipoMotivo::recusa:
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
    case TipoMotivo::dispensado:
        return erpTemPedido ? Situacao::dispensadoAguardaSituacao : Situacao::dispensadoAguardaEntrada;
    case TipoMotivo::idNaoNumerico:
        return Situacao::idNaoNumerico;
    case TipoMotivo::copiaIlegivel:
        return Situacao::copiaIlegivel;
    case TipoMotivo::alteracaoRecusada:
        return Situacao::alteracaoRecusada;
    case TipoMotivo::encerradoAntesDaAlteracao:
        return cancelamento ? Situacao::canceladoAntesDaAlteracao : Situacao::fechadoAntesDaAlteracao;
    case TipoMotivo::aguardaParidade:
        return Situacao::aguardaParidade;
    case TipoMotivo::semCorrespondencia:
        return Situacao::semCorrespondencia;
    }
    // A plain refusal leaves the switch and is settled here. A kind without a case of its own
    // would also end up here and read as a refusal, so a new TipoMotivo needs its case above.
    return cancelamento ? Situacao::cancelamentoRecusado : Situacao::recusado;
}

// Refines situacaoDe with what is known of one order. An aguardaErp reason on a numbered order
// that is not a cancellation becomes alteracaoAguardaErp, because the ERP already has the order
// and only the change is pending; without a number, or for a cancellation, it stays
// recebidoAguardaErp.
RegistroRecusado::Situacao RegistroRecusado::situacaoDoPedido(TipoMotivo tipo, bool cancelamento,
                                                              bool erpTemPedido, bool numerado,
                                                              bool alteradoAposEnvio) {
    const Situacao situacao = situacaoDe(tipo, cancelamento, erpTemPedido);
    // With no change made since the upload there is nothing held back, so the missing value is
    // only a wait. With such a change the situation stays semCorrespondencia, which espera()
    // leaves out and the title therefore counts as not sent.
    if (situacao == Situacao::semCorrespondencia && !alteradoAposEnvio)
        return Situacao::aguardaValorDoErp;
    return situacao == Situacao::recebidoAguardaErp && numerado && !cancelamento
               ? Situacao::alteracaoAguardaErp
               : situacao;
}

std::optional<RegistroRecusado::Situacao> RegistroRecusado::situacaoDoPedido(const Pedido &pedido) {
    // Tested before the stored reason, so an order awaiting the ERP's state reads as dismissed
    // whatever reason it still carries. The cancellation flag has no effect for this kind; only
    // erpTemPedido chooses between the two dismissed situations.
    if (pedido.aguardaEstadoErp())
        return situacaoDe(TipoMotivo::dispensado, true, pedido.erpTemPedido());
    if (const std::optional<TipoMotivo> tipo = pedido.tipoMotivo())
        return situacaoDoPedido(*tipo, pedido.status == QLatin1String("cancelado"), pedido.erpTemPedido(),
                                !pedido.codPedVendaHadrel.value_or(QString()).trimmed().isEmpty(),
                                pedido.alteradoAposEnvio);
    // No pending state and no kind of reason: the order has nothing to report.
    return std::nullopt;
}

// A client's record needs no order facts, so situacaoDe runs on the kind alone. Reading erroEnvio
// below depends on doMotivo giving a kind only when that text is present.
std::optional<RegistroRecusado> RegistroRecusado::doCliente(const Cliente &c) {
    const std::optional<TipoMotivo> tipo = tipomotivo::doMotivo(c.erroEnvio, c.erroTipo);
    if (!tipo)
        return std::nullopt;
    return RegistroRecusado{cliente(c.razaoSocial), *c.erroEnvio, situacaoDe(*tipo)};
}

// Groups what the server's side has settled. idNaoNumerico and copiaIlegivel belong here for
// ordering and dismissal although the application words them itself, which is why detalhe() takes
// them out again.
bool RegistroRecusado::doServidor(Situacao situacao) {
    return situacao == Situacao::recusado || situacao == Situacao::cancelamentoRecusado ||
           situacao == Situacao::alteracaoRecusada || situacao == Situacao::respostaDoServidor ||
           situacao == Situacao::idNaoNumerico || situacao == Situacao::copiaIlegivel;
}

// Groups what asks nothing of the seller for now: true waits, plus the two notices
// escritorioSubstituido and alteradoNoErp. Membership moves a record to the end of the list and
// out of the "não enviados" count, so a new situation has to be weighed against both effects.
bool RegistroRecusado::espera(Situacao situacao) {
    return situacao == Situacao::recebidoAguardaErp || situacao == Situacao::alteracaoAguardaErp ||
           situacao == Situacao::aguardaValorDoErp || situacao == Situacao::aguardaParidade ||
           situacao == Situacao::dispensadoAguardaEntrada ||
           situacao == Situacao::dispensadoAguardaSituacao || situacao == Situacao::escritorioSubstituido ||
           situacao == Situacao::alteradoNoErp;
}

// Both values of erpTemPedido are tried because dispensado maps to a different situation for each.
// semCorrespondencia is not found here: it turns into a wait only in situacaoDoPedido, which needs
// to know whether the order was changed after its upload.
QList<TipoMotivo> RegistroRecusado::tiposDeEspera() {
    QList<TipoMotivo> tipos;
    for (const TipoMotivo tipo : tipomotivo::todos())
        if (espera(situacaoDe(tipo, true, false)) || espera(situacaoDe(tipo, true, true)))
            tipos.append(tipo);
    return tipos;
}

// Chooses which kind of dismissal fits an order's record; a record without an order has none.
// Situations not named here fall to cancelamento, waits included, so a result does not by itself
// mean that the record can be dismissed.
std::optional<RegistroRecusado::Dispensa> RegistroRecusado::dispensa() const {
    if (!idPedido)
        return std::nullopt;
    if (situacao == Situacao::escritorioSubstituido || situacao == Situacao::alteradoNoErp)
        return Dispensa::aviso;
    return situacao == Situacao::alteracaoRecusada || encerradoAntesDaAlteracao(situacao)
               ? Dispensa::alteracao
               : Dispensa::cancelamento;
}

bool RegistroRecusado::encerradoAntesDaAlteracao(Situacao situacao) {
    return situacao == Situacao::fechadoAntesDaAlteracao || situacao == Situacao::canceladoAntesDaAlteracao;
}

// Starts from the waits and adds the kinds for an order closed before its change arrived and for a
// missing ERP value. The contains test keeps a kind from being listed twice should it also count
// as a wait.
QList<TipoMotivo> RegistroRecusado::tiposSemErroDeEnvio() {
    QList<TipoMotivo> tipos = tiposDeEspera();
    for (const TipoMotivo tipo : tipomotivo::todos())
        if ((encerradoAntesDaAlteracao(situacaoDe(tipo, true)) ||
             situacaoDe(tipo) == Situacao::semCorrespondencia) &&
            !tipos.contains(tipo))
            tipos.append(tipo);
    return tipos;
}

// Kinds are judged as if for a cancellation, so recusa enters as cancelamentoRecusado.
// alteracaoRecusada maps to the same situation with or without that flag and would pass the server
// test, hence its explicit exclusion.
QList<TipoMotivo> RegistroRecusado::tiposDispensaveis() {
    QList<TipoMotivo> tipos;
    // A refused change is no cancellation's answer: what the seller dismisses is a cancellation.
    for (const TipoMotivo tipo : tipomotivo::todos())
        if (doServidor(situacaoDe(tipo, true)) && tipo != TipoMotivo::alteracaoRecusada)
            tipos.append(tipo);
    return tipos;
}

// Short label for a situation, without the reason. falhou leaves the switch for the final return,
// which would also serve a situation that has no case.
QString RegistroRecusado::rotulo(Situacao situacao) {
    switch (situacao) {
    case Situacao::recusado:
        return QStringLiteral("Recusado pelo servidor");
    case Situacao::cancelamentoRecusado:
        return QStringLiteral("Cancelamento recusado pelo servidor");
    case Situacao::alteracaoRecusada:
        return QStringLiteral("Alteração recusada pelo servidor");
    case Situacao::fechadoAntesDaAlteracao:
        return QStringLiteral("Fechado no ERP antes da alteração");
    case Situacao::canceladoAntesDaAlteracao:
        return QStringLiteral("Cancelado no ERP antes da alteração");
    case Situacao::respostaDoServidor:
        return QStringLiteral("Resposta do servidor, a resolver com o escritório");
    case Situacao::idNaoNumerico:
        return QStringLiteral("Pedido no servidor com um id que não é um número");
    case Situacao::copiaIlegivel:
        return QStringLiteral("Cópia do servidor que este computador não consegue ler");
    // These four share one label because they differ only in who must act next; frase() spells
    // that out.
    case Situacao::corrigir:
    case Situacao::aguardaCorrecao:
    case Situacao::aguardaEnvioCliente:
    case Situacao::aguardaErp:
        return QStringLiteral("Não pode ser enviado ainda");
    case Situacao::clienteBloqueado:
        return QStringLiteral("Cliente bloqueado no ERP");
    case Situacao::semCorrespondencia:
        return QStringLiteral("Valor do ERP que este computador não tem");
    case Situacao::naoGuardado:
        return QStringLiteral("Cliente do ERP não guardado neste computador");
    case Situacao::recebidoAguardaErp:
        return QStringLiteral("Recebido pelo servidor, aguarda a entrada no ERP");
    case Situacao::alteracaoAguardaErp:
        return QStringLiteral("Alteração recebida pelo servidor, aguarda o ERP");
    case Situacao::aguardaValorDoErp:
        return QStringLiteral("Aguarda um valor do ERP que este computador não tem");
    case Situacao::aguardaParidade:
        return QStringLiteral("No ERP com outro total, aguarda a conferência");
    case Situacao::dispensadoAguardaEntrada:
        return QStringLiteral("Recusa dispensada, aguarda a entrada no ERP");
    case Situacao::dispensadoAguardaSituacao:
        return QStringLiteral("Recusa dispensada, aguarda a situação do ERP");
    case Situacao::escritorioSubstituido:
        return QStringLiteral("Alteração do escritório substituída pela sua");
    case Situacao::alteradoNoErp:
        return QStringLiteral("Alterado via ERP");
    case Situacao::falhou:
        break;
    }
    return QStringLiteral("Não enviado por falha na comunicação");
}

// Builds the sentence that follows a record's name, which is why most of them start in lower case.
// Each template receives a single argument in a single arg() call, so a "%1" that happens to be in
// the reason is not replaced.
QString RegistroRecusado::frase(const RegistroRecusado &r, Extensao extensao) {
    const QString motivo = extensao == Extensao::inteira ? motivoInteiro(r.motivo) : motivoCurto(r.motivo);
    // Only the three situations in which an order waits for its client use this name. A blank one
    // reads "sem nome", so the sentence does not end up with a gap.
    const QString cliente =
        r.aguarda.simplified().isEmpty() ? QStringLiteral("sem nome") : r.aguarda.simplified();
    switch (r.situacao) {
    case Situacao::recusado:
        return QStringLiteral("recusado pelo servidor: “%1”. Corrija e sincronize novamente.").arg(motivo);
    case Situacao::cancelamentoRecusado:
        return QStringLiteral("recusado pelo servidor: “%1”. Resolva com o escritório.").arg(motivo);
    case Situacao::alteracaoRecusada:
        return QStringLiteral("a alteração salva neste computador não chegou ao ERP; o servidor respondeu: "
                              "“%1”. Resolva com o escritório.")
            .arg(motivo);
    case Situacao::fechadoAntesDaAlteracao:
        return QStringLiteral("o ERP fechou o pedido antes de receber a alteração salva neste computador; a "
                              "alteração não chegou ao ERP. Resolva com o escritório.");
    case Situacao::canceladoAntesDaAlteracao:
        return QStringLiteral(
            "o ERP cancelou o pedido antes de receber a alteração salva neste computador; a "
            "alteração não chegou ao ERP. Resolva com o escritório.");
    case Situacao::respostaDoServidor:
        return QStringLiteral("o servidor respondeu: “%1”. Sincronizar de novo não muda a resposta: resolva "
                              "com o escritório.")
            .arg(motivo);
    case Situacao::idNaoNumerico:
        // What this application found, not the server's words: the id is the server's.
        return QStringLiteral("o aplicativo encontrou o pedido no servidor com o id “%1”, que não é um "
                              "número, e não tem como enviar o cancelamento com ele. Sincronizar de novo "
                              "não muda isso: resolva com o escritório.")
            .arg(motivo);
    case Situacao::copiaIlegivel:
        // What this application found in the server's copy, not the server's words.
        return QStringLiteral(
                   "o aplicativo não consegue ler a cópia do pedido no servidor (%1): nada dela chega "
                   "a este computador, e nada do que foi salvo aqui é enviado por cima dela. "
                   "Sincronizar de novo não muda isso: resolva com o escritório.")
            .arg(motivo);
    // The reason stands without quotation marks from here on where it is not given as the server's
    // own words, and it has lost its closing stop, so the template's stop does not double it.
    case Situacao::corrigir:
        return QStringLiteral("não pode ser enviado: %1. Corrija-o neste computador.").arg(motivo);
    case Situacao::clienteBloqueado:
        return QStringLiteral("não pode ser enviado: %1. Só o escritório pode desbloquear o cliente no ERP; "
                              "nada a corrigir neste computador.")
            .arg(motivo);
    case Situacao::aguardaCorrecao:
        return QStringLiteral("aguarda a correção do cliente %1. Nada a corrigir no pedido.").arg(cliente);
    case Situacao::aguardaEnvioCliente:
        return QStringLiteral("aguarda o envio do cliente %1, que não chegou ao ERP por falha na "
                              "comunicação. O cliente vai primeiro na próxima sincronização; nada a "
                              "corrigir no pedido.")
            .arg(cliente);
    case Situacao::aguardaErp:
        return QStringLiteral(
                   "aguarda o ERP cadastrar o cliente %1. Nada a corrigir: será enviado em seguida.")
            .arg(cliente);
    case Situacao::naoGuardado:
        return QStringLiteral("enviado pelo ERP, não pôde ser guardado neste computador: %1. Sincronizar de "
                              "novo não muda isso: resolva com o escritório.")
            .arg(motivo);
    case Situacao::semCorrespondencia:
        // Said of a copy taken without that value and of a change that waits for it alike.
        return QStringLiteral(
                   "o ERP indica %1, que este computador não tem: nada é enviado por cima desse valor. "
                   "Sincronize novamente; se continuar, resolva com o escritório.")
            .arg(motivo);
    case Situacao::aguardaValorDoErp:
        return QStringLiteral(
                   "o ERP indica %1, que este computador não tem: o pedido fica com o que já tinha "
                   "nesse valor até uma sincronização trazê-lo. Nada a corrigir e nada a reenviar; "
                   "se continuar, resolva com o escritório.")
            .arg(motivo);
    case Situacao::recebidoAguardaErp:
        return QStringLiteral(
            "recebido pelo servidor, aguarda a entrada no ERP. Nada a corrigir e nada a reenviar.");
    case Situacao::alteracaoAguardaErp:
        return QStringLiteral("já está no ERP; a alteração foi recebida pelo servidor e aguarda o ERP. Nada "
                              "a corrigir e nada a reenviar.");
    case Situacao::aguardaParidade:
        return QStringLiteral("o ERP tem o pedido com outro total: “%1”. O pedido fica como foi enviado até "
                              "os totais conferirem; se continuar assim, resolva com o escritório.")
            .arg(motivo);
    // Said alike of a dismissed cancellation and a dismissed change: either way what the ERP holds
    // replaces what was saved here.
    case Situacao::dispensadoAguardaEntrada:
        return QStringLiteral(
            "recusa dispensada: o pedido aguarda a entrada no ERP, e a situação do ERP volta "
            "na primeira sincronização depois dela, no lugar do que foi salvo neste "
            "computador. Até lá, fica apenas para consulta.");
    case Situacao::dispensadoAguardaSituacao:
        return QStringLiteral("recusa dispensada: o pedido aguarda a situação do ERP, que volta na próxima "
                              "sincronização no lugar do que foi salvo neste computador. Até lá, fica "
                              "apenas para consulta.");
    case Situacao::escritorioSubstituido:
        // The office's values, whole as the order keeps them (ValorAlterado::palavras): they are what
        // the seller would otherwise not see again.
        return QStringLiteral("%1; foi enviada a sua alteração.").arg(r.motivo.trimmed());
    case Situacao::alteradoNoErp:
        // Whole too: what this computer had sent is nowhere else to be read.
        return QStringLiteral("o ERP alterou %1. O pedido mostra os valores do ERP.").arg(r.motivo.trimmed());
    case Situacao::falhou:
        break;
    }
    return QStringLiteral("não enviado por falha na comunicação (%1). Será enviado na próxima sincronização.")
        .arg(motivo);
}

// Gives lines such as "Pedido 123 — recusado pelo servidor: “Sem estoque”. Corrija e sincronize
// novamente."
QString RegistroRecusado::linha(const RegistroRecusado &r, Extensao extensao) {
    return r.registro + QStringLiteral(" — ") + frase(r, extensao);
}

std::optional<QString> RegistroRecusado::detalhe(const RegistroRecusado &r) {
    // What this application found, advised or met on the way is the line's own, never the server's.
    if (!doServidor(r.situacao) || r.situacao == Situacao::idNaoNumerico ||
        r.situacao == Situacao::copiaIlegivel)
        return std::nullopt;
    // Uses palavras rather than motivoInteiro, so line breaks and full length survive. A reason
    // with nothing left after the clean-up yields no detail, and comDetalhe then adds no empty
    // heading.
    const QString texto = palavras(r.motivo);
    return texto.isEmpty() ? std::nullopt : std::optional(texto);
}

QString RegistroRecusado::comDetalhe(const RegistroRecusado &r) {
    const std::optional<QString> palavrasDoServidor = detalhe(r);
    return palavrasDoServidor ? linha(r) + QStringLiteral("\n\nDetalhe: ") + *palavrasDoServidor : linha(r);
}

// Label plus shortened reason, without the advice that frase() gives. The label loses its capital
// only behind the record's name: "Pedido 123: recusado pelo servidor: “Sem estoque”". An empty
// reason leaves out the colon and the quotation marks.
QString RegistroRecusado::resumo(const RegistroRecusado &r, bool comRegistro) {
    const QString motivo = motivoCurto(r.motivo);
    QString texto = rotulo(r.situacao);
    if (!motivo.isEmpty())
        texto += QStringLiteral(": “%1”").arg(motivo);
    return comRegistro ? r.registro + QStringLiteral(": ") + minusculaInicial(texto) : texto;
}

std::optional<QString> RegistroRecusado::etiqueta(Situacao situacao) {
    switch (situacao) {
    case Situacao::recebidoAguardaErp:
    case Situacao::dispensadoAguardaEntrada:
        return QStringLiteral("Aguardando entrada no ERP");
    case Situacao::dispensadoAguardaSituacao:
    case Situacao::alteracaoAguardaErp:
        return QStringLiteral("Aguardando o ERP");
    case Situacao::aguardaParidade:
        return QStringLiteral("Aguardando paridade");
    case Situacao::fechadoAntesDaAlteracao:
    case Situacao::canceladoAntesDaAlteracao:
        return QStringLiteral("Alteração não chegou ao ERP");
    case Situacao::semCorrespondencia:
        return QStringLiteral("Valor do ERP desconhecido");
    case Situacao::aguardaValorDoErp:
        return QStringLiteral("Aguardando valor do ERP");
    case Situacao::escritorioSubstituido:
        return QStringLiteral("Alteração do escritório substituída");
    case Situacao::alteradoNoErp:
        return QStringLiteral("Alterado via ERP");
    // Refusals, failures and pending corrections get no tag. A new situation also lands here
    // without notice, so one that should show a tag needs a case above.
    default:
        return std::nullopt;
    }
}

// Orders a copy of the list: the server's answers first, then the other unsent records, then the
// waits. Stable partitions keep the incoming order inside each group. A wait A, failure B, refusal
// C and failure D come out as C, B, D, A.
QList<RegistroRecusado> RegistroRecusado::ordenados(QList<RegistroRecusado> registros) {
    const auto fim = std::stable_partition(registros.begin(), registros.end(),
                                           [](const RegistroRecusado &r) { return !r.espera(); });
    // Stops at fim so that the waits already moved to the end stay there.
    std::stable_partition(registros.begin(), fim, [](const RegistroRecusado &r) { return r.doServidor(); });
    return registros;
}

// Sorting before the cut means that the lines dropped are those of the least urgent groups.
QStringList RegistroRecusado::linhas(const QList<RegistroRecusado> &registros, int total, int mostrar) {
    QStringList texto;
    for (const RegistroRecusado &r : ordenados(registros)) {
        if (texto.size() == mostrar)
            break;
        texto.append(linha(r));
    }
    // total is the caller's count and may exceed the list, so the remainder is taken from it: 5 in
    // total with 3 lines shown adds "E mais 2." This closing line comes on top of mostrar. With no
    // line shown nothing is added, since "E mais" would have nothing to follow.
    if (const int resto = total - int(texto.size()); resto > 0 && !texto.isEmpty())
        texto.append(QStringLiteral("E mais %1.").arg(resto));
    return texto;
}

// Sums up the records that espera() accepts. Each falls into exactly one counter or into aguardam,
// so no order is told twice in the title. An empty list gives an empty text; titulo() calls this
// only when there is at least one record.
QString RegistroRecusado::tituloEsperas(const QList<RegistroRecusado> &esperas) {
    // The orders whose update replaced the office's values, and those the ERP changed, are told
    // apart from those that wait.
    QList<RegistroRecusado> aguardam;
    int substituidos = 0;
    int alterados = 0;
    int fechados = 0;
    int cancelados = 0;
    int semValor = 0;
    for (const RegistroRecusado &r : esperas) {
        if (r.situacao == Situacao::escritorioSubstituido)
            ++substituidos;
        // An order the ERP closed or cancelled is counted so, once, whatever else the ERP changed.
        else if (r.situacao == Situacao::alteradoNoErp && r.statusDoErp == QLatin1String("fechado"))
            ++fechados;
        else if (r.situacao == Situacao::alteradoNoErp && r.statusDoErp == QLatin1String("cancelado"))
            ++cancelados;
        else if (r.situacao == Situacao::alteradoNoErp)
            ++alterados;
        else if (r.situacao == Situacao::aguardaValorDoErp)
            ++semValor;
        else
            aguardam.append(r);
    }
    QStringList partes;
    // Told by what they wait for: a value of the ERP's this computer does not have.
    if (semValor > 0)
        partes.append(semValor == 1
                          ? QStringLiteral("Um pedido aguarda um valor do ERP que este computador não tem")
                          : QStringLiteral("%1 pedidos aguardam valores do ERP que este computador não tem")
                                .arg(semValor));
    if (substituidos > 0)
        partes.append(substituidos == 1
                          ? QStringLiteral("Uma alteração do escritório foi substituída pela sua")
                          : QStringLiteral("%1 alterações do escritório foram substituídas pelas suas")
                                .arg(substituidos));
    if (fechados > 0)
        partes.append(fechados == 1 ? QStringLiteral("Um pedido foi fechado no ERP")
                                    : QStringLiteral("%1 pedidos foram fechados no ERP").arg(fechados));
    if (cancelados > 0)
        partes.append(cancelados == 1 ? QStringLiteral("Um pedido foi cancelado no ERP")
                                      : QStringLiteral("%1 pedidos foram cancelados no ERP").arg(cancelados));
    if (alterados > 0)
        partes.append(alterados == 1 ? QStringLiteral("Um pedido foi alterado no ERP")
                                     : QStringLiteral("%1 pedidos foram alterados no ERP").arg(alterados));
    // The parts become one sentence, so only the first keeps its capital.
    for (qsizetype i = 1; i < partes.size(); ++i)
        partes[i] = minusculaInicial(partes.at(i));
    const QString avisos = partes.join(QStringLiteral("; "));
    // Past this point aguardam has at least one record, which the check below needs: all_of is
    // true for an empty list.
    if (aguardam.isEmpty())
        return avisos;
    // Every wait is an order's; they wait for its taking in, or for its state.
    const bool entrada = std::all_of(aguardam.begin(), aguardam.end(), [](const RegistroRecusado &r) {
        return r.situacao == Situacao::recebidoAguardaErp || r.situacao == Situacao::dispensadoAguardaEntrada;
    });
    // One order that waits for something other than entry is enough to choose the general wording
    // for the whole group.
    const QString oQue = entrada ? QStringLiteral("a entrada no ERP") : QStringLiteral("o ERP");
    const QString titulo = aguardam.size() == 1
                               ? QStringLiteral("Um pedido aguarda ") + oQue
                               : QStringLiteral("%1 pedidos aguardam ").arg(aguardam.size()) + oQue;
    // The waits come before the notices. Two orders awaiting entry and one changed by the ERP give
    // "2 pedidos aguardam a entrada no ERP; um pedido foi alterado no ERP".
    return avisos.isEmpty() ? titulo : titulo + QStringLiteral("; ") + minusculaInicial(avisos);
}

// Splits the records into unsent, not kept and waiting, and gives each group that is present its
// own part, in that order. Waits are recognised first, by the same test that ordenados() uses, so
// the title and the list agree on what counts as one.
QString RegistroRecusado::titulo(const QList<RegistroRecusado> &registros) {
    QList<RegistroRecusado> esperas;
    int naoGuardados = 0;
    for (const RegistroRecusado &r : registros) {
        if (r.espera())
            esperas.append(r);
        else if (r.situacao == Situacao::naoGuardado)
            ++naoGuardados;
    }
    // A client the ERP sent that this computer could not keep was received, not sent: it is told
    // as what it is.
    QStringList partes;
    // The unsent records are whatever the other two groups leave: 6 records with 2 waits and 1
    // client not kept give 3. Corrections, blocked clients and failures are counted here along
    // with refusals.
    if (const int naoEnviados = int(registros.size() - esperas.size()) - naoGuardados; naoEnviados > 0)
        partes.append(titulo(naoEnviados));
    if (naoGuardados > 0)
        partes.append(naoGuardados == 1
                          ? QStringLiteral("Um cliente do ERP não foi guardado neste computador")
                          : QStringLiteral("%1 clientes do ERP não foram guardados neste computador")
                                .arg(naoGuardados));
    if (!esperas.isEmpty())
        partes.append(tituloEsperas(esperas));
    for (qsizetype i = 1; i < partes.size(); ++i)
        partes[i] = minusculaInicial(partes.at(i));
    // An empty list still yields a title, "0 registros não foram enviados", instead of an empty
    // text.
    return partes.isEmpty() ? titulo(0) : partes.join(QStringLiteral("; "));
}

// Zero takes the plural form, as any count other than one does.
QString RegistroRecusado::titulo(int total) {
    return total == 1 ? QStringLiteral("Um registro não foi enviado")
                      : QStringLiteral("%1 registros não foram enviados").arg(total);
}
