/*
 * Stands up one in-memory tenant from a fake identity platform and a fake ERP that agree with each
 * other. The constructor scripts the login routes first, then the reference lists and catalogue,
 * then the clients, and last the orders and the backup routes. Shared values tie the two servers:
 * the tokens a login hands out are registered with the ERP, and the ERP's root URL travels in the
 * platform's answers. Everything lives in one heap-held struct, so the references the accessors
 * return last as long as the tenant.
 */
#include "support/demo/DemoTenant.h"

#include "support/demo/DemoCatalogo.h"
#include "support/demo/DemoCidades.h"
#include "support/demo/DemoClientes.h"
#include "support/demo/DemoEmpresa.h"
#include "support/erp/FakeErpCatalogo.h"
#include "support/erp/FakeErpDadosCompletos.h"
#include "support/erp/FakeErpLocalidades.h"
#include "support/erp/FakeErpReferenceData.h"
#include "support/erp/FakeErpRotas.h"

#include <QDateTime>

namespace {

// The group and tenant ids appear in the seller's account, in the support user's group list and in
// the runtime context, and have to agree in all of them.
const QString kGrupo = QStringLiteral("10");
const QString kTenant = QStringLiteral("t-serra-azul");
// Goes out as challengeId in the support user's login answer and also names the verify route, so
// the second step resolves only while both use this value.
const QString kDesafio = QStringLiteral("demo-desafio");
const QString kSenha = QStringLiteral("demo1234");
// The support user's ERP person: no seller of its own.
constexpr qint64 kPessoaSuporte = 1900;

// The pair one login hands out. servirPivra registers both halves with the ERP.
struct Tokens {
    QString acesso;
    QString renovacao;
};
const Tokens kTokensVendedor{QStringLiteral("demo-acesso-vendedor"),
                             QStringLiteral("demo-renovacao-vendedor")};
const Tokens kTokensSuporte{QStringLiteral("demo-acesso-suporte"), QStringLiteral("demo-renovacao-suporte")};

// Applied to both sides of the e-mail comparison, so stray spaces and capitals do not stop a
// login. The password is compared exactly as typed.
QString normalizado(const QString &email) {
    return email.trimmed().toLower();
}

// The group as the platform describes it to a user who may work in it.
QJsonObject contextoOperacional(const QString &erpUrl, qint64 idPessoa, qint64 idUsuario) {
    // This context is already bound to one tenant, so it asks for no selection, unlike the answer
    // to the two-factor code, which sets requiresTenantSelection to true.
    return QJsonObject{{"businessGroupId", kGrupo},
                       {"businessGroupName", demo::nomeGrupo()},
                       {"tenantId", kTenant},
                       {"principalCnpj", demo::cnpjEmpresa()},
                       {"operationalAccessAllowed", true},
                       {"requiresTenantSelection", false},
                       {"authorizedStores", demo::lojasPivra()},
                       {"drevant", QJsonObject{{"url", erpUrl}}},
                       {"user", QJsonObject{{"idPessoa", idPessoa}, {"idUsuarioHadrel", idUsuario}}}};
}

} // namespace

// Members are built in declaration order and destroyed in reverse. The stores take erp by
// reference, so they must stay below it: moved above, they would be handed a server that is not
// built yet.
struct DemoTenant::Servers {
    FakePivraServer pivra;
    FakeErpServer erp;
    // Change stamps start seven days back and move on one second per write, so the seeded clients
    // carry distinct times in the past: the first exactly at the start, the second one second
    // later.
    fakeerp::FakeErpClientStore clientes{erp, QDateTime::currentDateTimeUtc().addDays(-7)};
    fakeerp::FakeErpDadosCompletos dadosCompletos{erp};
    fakeerp::FakeErpClientesLojas vinculos{erp};
    FakeErpPedidos pedidos{erp};

    void servirPivra();
    void servirCadastros();
    void servirClientes();
};

// servirPivra builds its account from the same first entry, so reordering pessoas() changes who
// signs in on both sides at once.
DemoTenant::Login DemoTenant::vendedor() {
    return {demo::pessoas().first().email, kSenha};
}

DemoTenant::Login DemoTenant::suporte() {
    return {QStringLiteral("suporte@corvenne.example"), kSenha};
}

// The verify route compares with this function's result, so a new code needs changing only here.
QString DemoTenant::codigoDoisFatores() {
    return QStringLiteral("123456");
}

DemoTenant::DemoTenant()
    : d_(std::make_unique<Servers>()) {
    // Both servers exist by now, which servirPivra needs: it copies the ERP's address into the
    // platform's answers and registers tokens with the ERP.
    d_->servirPivra();
    d_->servirCadastros();
    d_->servirClientes();
    for (const QJsonObject &pedido : demo::pedidosDoServidor(QDateTime::currentDateTime()))
        d_->pedidos.put(pedido);
    serveRotasBackup(d_->erp);
}

// Defined here because unique_ptr needs the complete Servers type to delete it, and the header
// only declares that type.
DemoTenant::~DemoTenant() = default;

QString DemoTenant::pivraUrl() const {
    return d_->pivra.baseUrl();
}

// The same address goes into the login answers, so an application pointed at the platform alone
// learns where the ERP is.
QString DemoTenant::erpUrl() const {
    return d_->erp.rootUrl();
}

FakePivraServer &DemoTenant::pivra() {
    return d_->pivra;
}

FakeErpServer &DemoTenant::erp() {
    return d_->erp;
}

FakeErpPedidos &DemoTenant::pedidos() {
    return d_->pedidos;
}

fakeerp::FakeErpClientStore &DemoTenant::clientes() {
    return d_->clientes;
}

fakeerp::FakeErpClientesLojas &DemoTenant::vinculos() {
    return d_->vinculos;
}

// Scripts both ways in. The seller's first answer is complete. The support user's runs over four
// routes: login gives a challenge, verify gives tokens, the group list gives the tenant id, and
// the runtime context of that tenant gives the ERP address and person.
void DemoTenant::Servers::servirPivra() {
    const demo::Pessoa &vendedora = demo::pessoas().first();
    const QString erpUrl = erp.rootUrl();
    FakePivraAccount conta{.email = vendedora.email,
                           .name = vendedora.nome,
                           .accessToken = kTokensVendedor.acesso,
                           .refreshToken = kTokensVendedor.renovacao,
                           .businessGroupId = kGrupo,
                           .tenantId = kTenant,
                           .tenantName = demo::nomeGrupo(),
                           .cnpj = demo::cnpjEmpresa(),
                           .drevantUrl = erpUrl,
                           .hadrelPersonId = vendedora.idPessoa,
                           .hadrelUserId = vendedora.idUsuario,
                           .stores = demo::lojasPivra()};
    const QJsonObject respostaVendedor = FakePivraServer::loginAnswer(conta);
    const Login suporte = DemoTenant::suporte();
    const QJsonObject usuarioSuporte{
        {"id", "u-suporte"}, {"name", "Voruvir"}, {"email", suporte.email}, {"type", "staff"}};

    // Captured by value, because the handler is called long after this function's locals are gone.
    pivra.loginRoute().handle([=](const LoggedRequest &request) {
        const QJsonObject body = request.jsonBody();
        const QString email = normalizado(body.value("email").toString());
        const QString senha = body.value("password").toString();
        if (email == normalizado(conta.email) && senha == kSenha)
            return ScriptedReply::json(200, respostaVendedor);
        // This answer carries no token, only the challenge id and a masked address, so the support
        // user gets tokens from the verify route alone.
        if (email == normalizado(suporte.email) && senha == kSenha)
            return ScriptedReply::json(
                200, QJsonObject{{"user", usuarioSuporte},
                                 {"erpContext", QJsonObject{{"isStaff", true}}},
                                 {"twoFactor", QJsonObject{{"challengeId", kDesafio},
                                                           {"deliveryTarget", "s******@corvenne.example"}}}});
        // An unknown e-mail and a wrong password end in the same 401.
        return FakePivraServer::errorReply(401, QStringLiteral("E-mail ou senha inválidos."));
    });
    pivra.verifyRoute(kDesafio).handle([=](const LoggedRequest &request) {
        // A missing code, or one sent as a number, reads as empty text and is refused like a wrong
        // one.
        if (request.jsonBody().value("code").toString() != DemoTenant::codigoDoisFatores())
            return FakePivraServer::errorReply(401, QStringLiteral("Código inválido ou expirado."));
        return ScriptedReply::json(
            200,
            QJsonObject{{"accessToken", kTokensSuporte.acesso},
                        {"refreshToken", kTokensSuporte.renovacao},
                        {"user", usuarioSuporte},
                        {"erpContext", QJsonObject{{"isStaff", true}, {"requiresTenantSelection", true}}}});
    });
    // The tenantId listed here must be the one the runtime context route below is registered
    // under, or choosing the group leads nowhere.
    pivra.staffGroupsRoute().reply(ScriptedReply::json(
        200, QJsonObject{{"data", QJsonArray{QJsonObject{{"businessGroupId", kGrupo},
                                                         {"businessGroupName", demo::nomeGrupo()},
                                                         {"tenantId", kTenant},
                                                         {"companies", demo::lojasPivra()}}}}}));
    pivra.runtimeContextRoute(kTenant).reply(ScriptedReply::json(
        200, QJsonObject{{"loginContext", contextoOperacional(erpUrl, kPessoaSuporte, 90)}}));

    for (const Tokens &t : {kTokensVendedor, kTokensSuporte}) {
        erp.acceptAccessToken(t.acesso);
        erp.acceptRefreshToken(t.renovacao);
    }
    // The password re-login of the ERP API takes the seller's demo login too.
    erp.setAccount(vendedora.email, kSenha);
}

void DemoTenant::Servers::servirCadastros() {
    fakeerp::serveUsuarios(erp, demo::usuariosErp());
    fakeerp::serveVendedores(erp, demo::vendedoresErp());
    fakeerp::serveLojas(erp, demo::lojasErp());
    fakeerp::serveFormasPagamento(erp, demo::formasPagamentoErp());
    fakeerp::serveCondicoesPagamento(erp, demo::condicoesPagamentoErp());
    fakeerp::serveTabelasPreco(erp, demo::tabelasPrecoErp());
    // One route per person, keyed by idPessoa and not by idUsuario.
    for (const demo::Pessoa &pessoa : demo::pessoas())
        erp.appRoute("GET", QStringLiteral("users/%1/filiais").arg(pessoa.idPessoa))
            .reply(FakeErpServer::okReply(demo::filiaisDe(pessoa)));

    fakeerp::serveProdutos(erp, demo::produtosErp());
    fakeerp::serveEmbalagens(erp, demo::embalagensErp());
    fakeerp::serveFotos(erp, demo::fotosErp());
    fakeerp::servePrecosTabela(erp, demo::precosTabelaErp());
    // Left at its default mode, so this route also answers after_id requests with cursor batches.
    fakeerp::serveEstoque(erp, demo::estoqueErp());

    QJsonArray cidades;
    // Cities are numbered by their position in municipios(), from 1, so a change of order there
    // renumbers them.
    int id = 0;
    for (const demo::Municipio &m : demo::municipios())
        cidades.append(demo::cidade(m, ++id));
    fakeerp::serveCidades(erp, cidades);
    fakeerp::serveTiposEndereco(erp, demo::tiposEnderecoErp());
    fakeerp::serveTiposTelefone(erp, demo::tiposTelefoneErp());
}

void DemoTenant::Servers::servirClientes() {
    for (const demo::ClienteDemo &c : demo::clientes()) {
        // The contacts are filed under the id that add returns, the complete data under the person
        // id; the two keys are not interchangeable.
        const qint64 id = clientes.add(c.registro);
        // These names are both the keys of c.contatos and the last path part of the contact
        // routes. A kind the client lacks becomes an empty list.
        for (const char *tipo : {"enderecos", "telefones", "emails"})
            clientes.setContatos(id, QString::fromLatin1(tipo),
                                 c.contatos.value(QLatin1String(tipo)).toArray());
        dadosCompletos.set(c.idPessoa(), c.dados);
    }
    // Addresses, e-mails and phones come from the client store, so that what the application
    // uploads is what it later reads back.
    dadosCompletos.answerContactsFrom(clientes);
    vinculos.setRows(demo::vinculosErp(), {});
}
