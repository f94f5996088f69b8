/*
 * Writes the client form to the local database: the client row, its addresses, e-mails and phones,
 * and its responsible person. salvar builds the row with montarCliente and runs the writes in one
 * transaction, the client first because the other rows need its id. The three list methods share a
 * pattern: settle the default, compare with the stored ids, update or insert, then delete what the
 * form no longer holds and set the default. A list that could not be read at load skips the last
 * two steps, so stored rows the user never saw survive.
 */
#include "modules/client/services/ClienteFormSalvamento.h"

#include "database/DatabaseHelper.h"
#include "models/ClienteLoja.h"
#include "platform/Clock.h"

#include <QDebug>
#include <QSet>

#include <stdexcept>

namespace ClienteFormSalvamento {

namespace {

// Blank text becomes none, so a column holds either trimmed text or nothing.
std::optional<QString> textoOuNada(const QString &texto) {
    const QString limpo = texto.trimmed();
    return limpo.isEmpty() ? std::nullopt : std::optional<QString>(limpo);
}

std::optional<QString> textoOuNada(const std::optional<QString> &texto) {
    return texto ? textoOuNada(*texto) : std::nullopt;
}

// The result points into the list, so it is valid only while the list lives and is not resized. It
// is null for an empty list.
template <typename T> const T *padraoOuPrimeiro(const QList<T> &lista) {
    for (const T &item : lista)
        if (item.padrao)
            return &item;
    return lista.isEmpty() ? nullptr : &lista.first();
}

// None and blank text compare as equal, and so do " rua a " and "RUA A". Accents still count:
// "São" and "SAO" differ.
QString normalizar(const std::optional<QString> &texto) {
    return texto.value_or(QString()).trimmed().toUpper();
}

// complemento, uf and pontoReferencia are not compared, so two addresses that differ only there
// are the same place to salvarEnderecos.
bool enderecosIguais(const EnderecoCliente &a, const EnderecoCliente &b) {
    return normalizar(a.cep) == normalizar(b.cep) && normalizar(a.endereco) == normalizar(b.endereco) &&
           normalizar(a.numero) == normalizar(b.numero) && normalizar(a.bairro) == normalizar(b.bairro) &&
           normalizar(a.cidade) == normalizar(b.cidade);
}

// Type and default mark are left out on purpose of this test: an address that carries only those
// still counts as blank.
bool enderecoEmBranco(const EnderecoCliente &e) {
    for (const std::optional<QString> *campo :
         {&e.endereco, &e.numero, &e.complemento, &e.bairro, &e.cidade, &e.uf, &e.cep, &e.pontoReferencia})
        if (textoOuNada(*campo))
            return false;
    return true;
}

// A list whose stored rows the form could not read at load: what the user added there is written,
// but never as the default, since the stored default was never seen and must keep its mark.
template <typename T> void semPadrao(QList<T> &lista) {
    for (T &item : lista)
        item.padrao = false;
}

// With the stored list read, one row of the form's list is the default: the marked one, else the
// first.
template <typename T> void garantirPadrao(QList<T> &lista) {
    // Only a list without a marked row is changed. If several rows are marked they stay so here,
    // and the first of them is later passed on as the default.
    if (!lista.isEmpty() && !padraoOuPrimeiro(lista)->padrao)
        lista.first().padrao = true;
}

} // namespace

// The row starts empty, so whatever the form does not edit must be copied from the stored client;
// a field forgotten here would reach updateCliente with its initial value. This concerns the ERP
// ids, the status fields and the IBGE code above all.
Cliente montarCliente(const ClienteFormDados &dados, const std::optional<Cliente> &armazenado,
                      const std::optional<Loja> &loja, const QDateTime &agora) {
    Cliente c;
    if (armazenado) {
        c.id = armazenado->id;
        c.idPessoa = armazenado->idPessoa;
        c.idRemoto = armazenado->idRemoto;
        c.codPessoa = armazenado->codPessoa;
        c.temPendenciaFinanceira = armazenado->temPendenciaFinanceira;
        c.bloqueado = armazenado->bloqueado;
        c.idSituacao = armazenado->idSituacao;
        c.descricaoSituacao = armazenado->descricaoSituacao;
        c.avisoClienteServidor = armazenado->avisoClienteServidor;
        // The form does not carry the IBGE code: the stored one stays.
        c.ibge = armazenado->ibge;
    }
    // The stored branch wins over the selected store. Unlike codFilialDaLoja, a store code that is
    // not a number gives none here, not 1.
    c.codFilial = armazenado && armazenado->codFilial
                      ? armazenado->codFilial
                      : (loja ? Loja::codigoNumerico(loja->codigo) : std::nullopt);
    c.razaoSocial = dados.razaoSocial.trimmed();
    c.nomeFantasia = textoOuNada(dados.nomeFantasia);
    c.cnpj = textoOuNada(dados.cnpj);
    c.cpf = textoOuNada(dados.cpf);
    c.rg = textoOuNada(dados.rg);
    c.inscricaoEstadual = textoOuNada(dados.inscricaoEstadual);
    c.tipoPessoa = dados.tipoPessoa;
    // The client row holds a copy of the default phone and e-mail, taken from the first entry when
    // none is marked. This must follow the same choice as the list methods, or the row and its
    // lists would disagree.
    if (const TelefoneCliente *t = padraoOuPrimeiro(dados.telefones))
        c.telefone = t->telefone;
    if (const EmailCliente *e = padraoOuPrimeiro(dados.emails))
        c.email = e->email;
    // A list not read at load keeps its stored default, and so the row's copy of it.
    if (armazenado && !dados.telefonesLidos && armazenado->telefone)
        c.telefone = armazenado->telefone;
    if (armazenado && !dados.emailsLidos && armazenado->email)
        c.email = armazenado->email;
    const ClienteFormDados::EnderecoProprio &proprio = dados.enderecoProprio;
    c.endereco = textoOuNada(proprio.endereco);
    c.numero = textoOuNada(proprio.numero);
    c.complemento = textoOuNada(proprio.complemento);
    c.bairro = textoOuNada(proprio.bairro);
    c.uf = textoOuNada(proprio.uf);
    c.cep = textoOuNada(proprio.cep);
    // A city chosen from the database takes precedence over the free text.
    c.cidade = dados.cidadeSelecionada ? std::optional<QString>(dados.cidadeSelecionada->descCidade)
                                       : textoOuNada(proprio.cidade);
    c.observacoes = textoOuNada(dados.observacoes);
    c.horarioAtendimento = textoOuNada(dados.horarioAtendimento);
    c.regimeTributario = textoOuNada(dados.regimeTributario);
    c.orgaoPublico = dados.orgaoPublico;
    // An invalid stored creation date is replaced by the current time, as for a new client.
    c.dataCriacao = armazenado && armazenado->dataCriacao.isValid() ? armazenado->dataCriacao : agora;
    c.ultimaSincronizacao = armazenado ? std::optional<QDateTime>(agora) : std::nullopt;
    // A saved row counts as unsynchronised again, and the error of the last sending is dropped,
    // just as for the rows of the lists.
    c.sincronizado = false;
    c.novoCliente = armazenado ? armazenado->novoCliente : true;
    c.erroEnvio = std::nullopt;
    c.erroTipo.reset();
    return c;
}

// The list is taken by value: the ids, marks and defaults set here do not reach the form's data.
// lidos tells whether the form saw the stored addresses, and so whether it may delete rows or
// change the default.
void salvarEnderecos(DatabaseHelper &database, QList<EnderecoCliente> enderecos, qint64 idCliente,
                     bool lidos) {
    if (lidos) {
        garantirPadrao(enderecos);
    } else {
        // The section offers a blank default address when it holds none: nothing the user typed.
        enderecos.removeIf([](const EnderecoCliente &e) { return !e.id && enderecoEmBranco(e); });
        semPadrao(enderecos);
    }
    if (enderecos.isEmpty())
        return;
    // Read once before any write. Rows inserted in the loop are therefore neither candidates for a
    // match nor for deletion.
    const QList<EnderecoCliente> armazenados = database.getEnderecosCliente(idCliente);
    QSet<qint64> idsArmazenados;
    for (const EnderecoCliente &e : armazenados)
        idsArmazenados.insert(*e.id);
    QSet<qint64> escritos;
    for (EnderecoCliente &endereco : enderecos) {
        // Set for each row because addresses made before a new client was inserted cannot carry
        // its id yet.
        endereco.idCliente = idCliente;
        endereco.sincronizado = false;
        endereco.erroEnvio.reset(); // saved again: the ERP's refusal was about what it held before
        endereco.erroTipo.reset();
        // An id counts only if it belongs to a stored address of this client; otherwise the
        // address is matched by content and inserted when nothing matches.
        if (endereco.id && idsArmazenados.contains(*endereco.id)) {
            database.updateEnderecoCliente(endereco);
            escritos.insert(*endereco.id);
            continue;
        }
        const EnderecoCliente *igual = nullptr;
        for (const EnderecoCliente &armazenado : armazenados)
            if (enderecosIguais(armazenado, endereco)) {
                igual = &armazenado;
                break;
            }
        if (igual && igual->id && *igual->id >= 1) {
            // The same place as a stored row: that row, with its ERP ids, is kept.
            endereco.id = igual->id;
            // The stored ERP ids win, but a missing one does not erase the id the form's address
            // may have.
            if (igual->idPesEnd)
                endereco.idPesEnd = igual->idPesEnd;
            if (igual->codPesEnd)
                endereco.codPesEnd = igual->codPesEnd;
            database.updateEnderecoCliente(endereco);
            escritos.insert(*endereco.id);
        } else {
            endereco.id = database.insertEnderecoCliente(endereco);
            escritos.insert(*endereco.id);
        }
    }
    // From here on rows are deleted and the default is moved, which needs a form that saw all
    // stored addresses.
    if (!lidos)
        return;
    // With stored ids 5, 8 and 9, a form holding 5 and an address without id that equals 8 leaves
    // 5 and 8 in escritos, and only 9 is deleted.
    for (qint64 id : idsArmazenados)
        if (!escritos.contains(id))
            database.deleteEnderecoCliente(id);
    // Not null, since an empty list returned earlier. garantirPadrao has already marked a row, so
    // this picks the first marked one.
    const EnderecoCliente *padrao = padraoOuPrimeiro(enderecos);
    if (padrao->id)
        database.setEnderecoPadrao(*padrao->id, idCliente);
}

// Returns the phones with the ids given on insertion. An empty list does not return early: when
// lidos is true, every stored phone is then deleted.
QList<TelefoneCliente> salvarTelefones(DatabaseHelper &database, QList<TelefoneCliente> telefones,
                                       qint64 idCliente, bool lidos) {
    if (lidos)
        garantirPadrao(telefones);
    else
        semPadrao(telefones);
    QSet<qint64> idsArmazenados;
    for (const TelefoneCliente &t : database.getTelefonesCliente(idCliente))
        idsArmazenados.insert(*t.id);
    QSet<qint64> mantidos;
    for (TelefoneCliente &telefone : telefones) {
        telefone.idCliente = idCliente;
        telefone.sincronizado = false;
        telefone.erroEnvio.reset();
        telefone.erroTipo.reset();
        if (telefone.id && idsArmazenados.contains(*telefone.id))
            database.updateTelefoneCliente(telefone);
        else
            telefone.id = database.insertTelefoneCliente(telefone);
        // New ids are added too, but only ids read before the loop can be deleted below.
        mantidos.insert(*telefone.id);
    }
    if (!lidos)
        return telefones;
    for (qint64 id : idsArmazenados)
        if (!mantidos.contains(id))
            database.deleteTelefoneCliente(id);
    // The null check is needed here because the list may be empty at this point.
    if (const TelefoneCliente *padrao = padraoOuPrimeiro(telefones); padrao && padrao->id)
        database.setTelefonePadrao(*padrao->id, idCliente);
    return telefones;
}

void salvarEmails(DatabaseHelper &database, QList<EmailCliente> emails, qint64 idCliente, bool lidos) {
    // An empty list writes and deletes nothing. Past this point padraoOuPrimeiro cannot give null,
    // which the use of padrao at the end relies on.
    if (emails.isEmpty())
        return;
    if (lidos)
        garantirPadrao(emails);
    else
        semPadrao(emails);
    QSet<qint64> idsArmazenados;
    for (const EmailCliente &e : database.getEmailsCliente(idCliente))
        idsArmazenados.insert(*e.id);
    // Holds every id written in the loop; a stored id missing from it belongs to an e-mail that
    // the form no longer has.
    QSet<qint64> mantidos;
    for (EmailCliente &email : emails) {
        email.idCliente = idCliente;
        email.sincronizado = false;
        email.erroEnvio.reset();
        email.erroTipo.reset();
        if (email.id && idsArmazenados.contains(*email.id))
            database.updateEmailCliente(email);
        else
            email.id = database.insertEmailCliente(email);
        mantidos.insert(*email.id);
    }
    if (!lidos)
        return;
    for (qint64 id : idsArmazenados)
        if (!mantidos.contains(id))
            database.deleteEmailCliente(id);
    if (const EmailCliente *padrao = padraoOuPrimeiro(emails); padrao->id)
        database.setEmailPadrao(*padrao->id, idCliente);
}

void salvarResponsavel(DatabaseHelper &database, const ClienteFormDados &dados, qint64 idCliente) {
    const ClienteFormDados::ResponsavelForm &r = dados.responsavel;
    // Only name, CPF and RG decide whether there is a responsible person. An address or marital
    // status alone counts as no data and leads to the removal branch.
    const bool temDados = textoOuNada(r.nome) || textoOuNada(r.cpf) || textoOuNada(r.rg);
    const std::optional<Responsavel> existente = database.getResponsavelByCliente(idCliente);
    if (!temDados) {
        // A row the form could not read at load is not the user's to remove.
        if (existente && existente->id && dados.responsavelLido)
            database.deleteResponsavel(*existente->id);
        return;
    }
    Responsavel row;
    row.idCliente = idCliente;
    row.nome = textoOuNada(r.nome);
    row.estadoCivil = textoOuNada(r.estadoCivil);
    row.rg = textoOuNada(r.rg);
    row.cpf = textoOuNada(r.cpf);
    row.endereco = textoOuNada(r.endereco);
    row.bairro = textoOuNada(r.bairro);
    row.uf = textoOuNada(r.uf);
    row.cep = textoOuNada(r.cep);
    row.numero = textoOuNada(r.numero);
    // A city found in the database gives the name, and its IBGE and country codes where it has
    // them; each missing code falls back to the form's text.
    const std::optional<Cidade> &cidade = dados.cidadeResponsavel;
    row.cidade = cidade ? std::optional<QString>(cidade->descCidade) : textoOuNada(r.cidade);
    row.ibge = cidade && cidade->ibge ? cidade->ibge : textoOuNada(r.ibge);
    row.codPais = cidade && cidade->idPais ? std::optional<QString>(QString::number(*cidade->idPais))
                                           : textoOuNada(r.codPais);
    // The stored row is looked up again at save time, so a client keeps its existing row even when
    // the form could not read it at load.
    if (existente) {
        row.id = existente->id;
        database.updateResponsavel(row);
    } else {
        database.insertResponsavel(row);
    }
}

Resultado salvar(DatabaseHelper &database, const ClienteFormDados &dados,
                 const std::optional<Cliente> &armazenado, const std::optional<Loja> &loja,
                 const Clock &clock) {
    // The time is taken once, so the client row and its store link carry the same moment.
    const QDateTime agora = clock.now();
    const Cliente row = montarCliente(dados, armazenado, loja, agora);
    return database.database()->transaction([&] {
        Resultado resultado;
        // Three cases: a stored client with a local id is updated along with its lists, one
        // without an id has only its row updated because the lists have no id to hang on, and a
        // new client is inserted first.
        if (armazenado && armazenado->id) {
            database.updateCliente(row);
            resultado.idCliente = *armazenado->id;
        } else if (armazenado) {
            database.updateCliente(row);
            return resultado;
        } else {
            resultado.idCliente = database.insertCliente(row);
            // Leaving by exception stops the save before lists are written under an id that
            // belongs to no client.
            if (resultado.idCliente < 1)
                throw std::runtime_error("o cliente não recebeu um id");
        }
        const qint64 id = resultado.idCliente;
        salvarEnderecos(database, dados.enderecos, id, dados.enderecosLidos);
        salvarEmails(database, dados.emails, id, dados.emailsLidos);
        resultado.telefones = salvarTelefones(database, dados.telefones, id, dados.telefonesLidos);
        // salvarEmails returns nothing, so the e-mails are read back with their ids; the phones
        // already come from salvarTelefones.
        resultado.emails = database.getEmailsCliente(id);
        salvarResponsavel(database, dados, id);
        // Only a new client is linked to the selected store; editing a stored client adds no link.
        if (!armazenado && loja && loja->id) {
            try {
                // The link has its own inner transaction and its exception is caught here, so it
                // does not leave the outer one: a client that could not be linked is still saved,
                // with a warning in the log.
                database.database()->transaction([&] {
                    ClienteLoja link;
                    link.idCliente = id;
                    link.idLoja = *loja->id;
                    link.dataVinculacao = agora;
                    link.ativo = 1;
                    database.insertClienteLoja(link, clock);
                });
            } catch (const std::exception &e) {
                qWarning().noquote() << "Erro ao vincular cliente à loja:" << e.what();
            }
        }
        return resultado;
    });
}

} // namespace ClienteFormSalvamento
