#pragma once

#include <QString>

class DatabaseHelper;

// The lock PIN: six digits kept once per local database (the "app" row of
// config_senha_bloqueio) that guard route changes, client-store links and the administrator
// entries of the settings hub. No row, or an empty text, means no PIN.
//
// A six-digit PIN falls to a million guesses, so it is stored slowly hashed: PBKDF2-HMAC-SHA256
// with a random 16-byte salt, written as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (Base64).
// PINs stored by earlier releases as the bare lower-case hexadecimal SHA-256 of the digits
// (restored backups keep them) are still accepted; the next save replaces them. A PIN or its
// hash is never logged.
class SenhaBloqueioService {
public:
    static constexpr int kIteracoes = 600000;

    // `iteracoes` is the cost of newly stored PINs (stored ones carry their own).
    explicit SenhaBloqueioService(DatabaseHelper &database, int iteracoes = kIteracoes);
    // The process's service over the process's database.
    static SenhaBloqueioService &instance();

    // Database errors reach the caller in all four.
    bool hasSenhaCadastrada();
    // True when no PIN is set, or when `senha` is the stored PIN.
    bool verificarSenha(const QString &senha);
    void salvarSenha(const QString &senha);
    void removerSenha();

    // The text stored for `senha`: a fresh salt each time, so two saves differ.
    QString hashSenha(const QString &senha) const;
    // Whether `senha` matches a stored text of either form, compared in constant time.
    static bool confere(const QString &senha, const QString &armazenado);

private:
    DatabaseHelper &database_;
    int iteracoes_;
};
