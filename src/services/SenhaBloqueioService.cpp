/*
 * Keeps a PIN as a salted slow hash in the database and checks typed PINs against it. Saving runs
 * hashSenha and stores its text; checking reads that text back and hands it to confere, which
 * recognises the form and repeats the same derivation. The stored text carries its own cost and
 * salt, so changing the cost for new PINs leaves the old ones valid. Nothing is cached: each check
 * reads the database again.
 */
#include "services/SenhaBloqueioService.h"

#include "database/DatabaseHelper.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

const QString kEsquema = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored text cannot make a check run for minutes.
constexpr int kMaxIteracoes = 10000000;

// The buffer starts uninitialised because OpenSSL fills all `tamanho` bytes on success; on failure
// it is dropped and never returned.
std::optional<QByteArray> pbkdf2(const QString &senha, const QByteArray &salt, int iteracoes, int tamanho) {
    const QByteArray utf8 = senha.toUtf8();
    QByteArray saida(tamanho, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iteracoes, EVP_sha256(), tamanho,
                          reinterpret_cast<unsigned char *>(saida.data())) != 1)
        return std::nullopt;
    return saida;
}

// The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both sides and
// would run past a shorter `b`.
bool iguais(const QByteArray &a, const QByteArray &b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Strict decoding: a character outside the alphabet gives none instead of being skipped, and so
// does an empty result. An empty hash must not get through, as two empty arrays would compare
// equal.
std::optional<QByteArray> base64(const QString &text) {
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || (*decoded).isEmpty())
        return std::nullopt;
    return *decoded;
}

} // namespace

// `iteracoes` must lie between 1 and kMaxIteracoes: confere refuses a text with a cost outside
// that range, so a PIN saved with one would never match.
SenhaBloqueioService::SenhaBloqueioService(DatabaseHelper &database, int iteracoes)
    : database_(database)
    , iteracoes_(iteracoes) {}

SenhaBloqueioService &SenhaBloqueioService::instance() {
    static SenhaBloqueioService service(DatabaseHelper::instance());
    return service;
}

bool SenhaBloqueioService::hasSenhaCadastrada() {
    const std::optional<QString> armazenado = database_.getSenhaBloqueioHash();
    return armazenado && !armazenado->isEmpty();
}

// With no PIN stored any `senha` passes, even an empty one; a caller that needs a PIN to exist
// asks hasSenhaCadastrada first.
bool SenhaBloqueioService::verificarSenha(const QString &senha) {
    const std::optional<QString> armazenado = database_.getSenhaBloqueioHash();
    if (!armazenado || armazenado->isEmpty())
        return true;
    return confere(senha, *armazenado);
}

void SenhaBloqueioService::salvarSenha(const QString &senha) {
    database_.setSenhaBloqueio(hashSenha(senha));
}

void SenhaBloqueioService::removerSenha() {
    database_.removerSenhaBloqueio();
}

QString SenhaBloqueioService::hashSenha(const QString &senha) const {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("Não foi possível gerar o sal da senha.");
    const std::optional<QByteArray> hash = pbkdf2(senha, salt, iteracoes_, kHashBytes);
    if (!hash)
        throw std::runtime_error("Não foi possível calcular o hash da senha.");
    // The '$' separator is not in the Base64 alphabet, so confere's split gives back exactly four
    // parts. 16 salt bytes take 24 characters and 32 hash bytes take 44.
    return QStringList{kEsquema, QString::number(iteracoes_), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash->toBase64())}
        .join(QLatin1Char('$'));
}

bool SenhaBloqueioService::confere(const QString &senha, const QString &armazenado) {
    static const QRegularExpression kLegado(QStringLiteral("^[0-9a-f]{64}$"));
    if (kLegado.match(armazenado).hasMatch()) {
        // Earlier releases: the bare SHA-256 of the digits, exactly in lower case.
        const QByteArray digest =
            QCryptographicHash::hash(senha.toUtf8(), QCryptographicHash::Sha256).toHex();
        return iguais(digest, armazenado.toLatin1());
    }
    const QStringList partes = armazenado.split(QLatin1Char('$'));
    // An unknown form is a mismatch, not an error: a damaged text locks rather than opens.
    if (partes.size() != 4 || partes.at(0) != kEsquema)
        return false;
    bool ok = false;
    const int iteracoes = partes.at(1).toInt(&ok);
    const std::optional<QByteArray> salt = base64(partes.at(2));
    const std::optional<QByteArray> esperado = base64(partes.at(3));
    // The limits are checked before the derivation, whose time grows with the iterations and with
    // the length asked for.
    if (!ok || iteracoes < 1 || iteracoes > kMaxIteracoes || !salt || !esperado || esperado->size() > 64)
        return false;
    // Derives as many bytes as the stored hash has, so a text with another hash length up to 64
    // can still be checked.
    const std::optional<QByteArray> calculado = pbkdf2(senha, *salt, iteracoes, int(esperado->size()));
    return calculado && iguais(*calculado, *esperado);
}
