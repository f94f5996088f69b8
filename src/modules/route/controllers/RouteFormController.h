#pragma once

#include "models/Cliente.h"
#include "models/Rota.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class AppStateProvider;
class Clock;
class DatabaseHelper;

// The route being created or edited on the route form: name, frequency, the store's clients on
// offer and the ones the route visits, in visit order. Holds no widget; the form draws from it.
// Database calls run on the calling (UI) thread, one after another.
class RouteFormController : public QObject {
    Q_OBJECT
public:
    // Under the field each applies to; none when the field is fine.
    struct Erros {
        std::optional<QString> nome;
        std::optional<QString> diaSemana;
        std::optional<QString> intervalo;
        std::optional<QString> diaMes;
        bool algum() const { return nome || diaSemana || intervalo || diaMes; }
    };

    // Without a route the form creates one.
    RouteFormController(std::optional<Rota> rota, DatabaseHelper &database, AppStateProvider &appState,
                        const Clock &clock, QObject *parent = nullptr);

    // The store's clients and, when editing, the route's stops (once, as the form opens).
    void carregarClientes();

    const std::optional<Rota> &rota() const { return rota_; }
    bool carregando() const { return carregando_; }
    bool salvando() const { return salvando_; }
    const Erros &erros() const { return erros_; }

    const QString &nome() const { return nome_; }
    void setNome(const QString &nome) { nome_ = nome; }
    const QString &busca() const { return busca_; }
    void setBusca(const QString &busca);

    TipoFrequenciaRota tipoFrequencia() const { return tipoFrequencia_; }
    void setTipoFrequencia(TipoFrequenciaRota tipo);
    std::optional<int> diaSemana() const { return diaSemana_; }
    void setDiaSemana(std::optional<int> dia);
    // The fields keep what was typed; the value is that text read as a whole number, or none.
    const QString &intervaloTexto() const { return intervaloTexto_; }
    void setIntervaloTexto(const QString &texto);
    std::optional<int> intervaloDias() const { return intervaloDias_; }
    const QString &diaMesTexto() const { return diaMesTexto_; }
    void setDiaMesTexto(const QString &texto);
    std::optional<int> diaMes() const { return diaMes_; }
    const std::optional<QDateTime> &dataInicio() const { return dataInicio_; }
    void setDataInicio(const QDate &dia);

    const QList<Cliente> &clientes() const { return clientes_; }
    const QList<qint64> &clientesNaRota() const { return clientesNaRota_; }

    // Whether client i of clientes() matches the search: by name or trade name (case folded,
    // accents kept) or by the digits of its CNPJ or CPF.
    bool correspondeBusca(int indice) const;
    QList<Cliente> clientesFiltrados() const;
    static QString somenteDigitos(const QString &texto);
    // Positions in clientes() in display order: the route's clients that match, in visit order,
    // then the other matches by name. A route client no longer offered is not shown.
    QList<int> clientesParaExibir() const;
    std::optional<int> ordemNaRota(qint64 idCliente) const;
    void definirClienteNaRota(const Cliente &cliente, bool naRota);
    void moverOrdemCliente(qint64 idCliente, bool subir);
    // Trade name and CNPJ, each when not empty (the CPF is not shown).
    static QStringList subtitleCliente(const Cliente &cliente);

    // The next run of the route as the form stands; none for nenhuma or incomplete values.
    std::optional<QDateTime> previaProximaExecucao() const;

    Erros validar() const;
    // Validates (errors under their fields) and saves the route row and its stops in one
    // transaction: a failure leaves the stored route as it was and the form as it is. True
    // once saved.
    bool salvar();

    static const QStringList &diasSemana();
    static QString rotuloTipo(TipoFrequenciaRota tipo);

signals:
    void changed();
    void mensagem(const QString &texto, bool sucesso, int duracaoMs);
    void salvo();

private:
    Rota montarRota(const QDateTime &agora) const;
    bool corresponde(int indice, const QString &nome, const QString &digitos) const;
    void notificar() { emit changed(); }

    std::optional<Rota> rota_;
    DatabaseHelper &database_;
    AppStateProvider &appState_;
    const Clock &clock_;

    QString nome_;
    QString busca_;
    QList<Cliente> clientes_;
    // Search keys of clientes_, made once at load: lower-case names and document digits.
    QList<QString> nomesBusca_;
    QList<QString> digitosBusca_;
    QHash<qint64, int> indicePorId_;
    QList<qint64> clientesNaRota_;
    bool carregando_ = true;
    bool salvando_ = false;
    Erros erros_;

    TipoFrequenciaRota tipoFrequencia_ = TipoFrequenciaRota::nenhuma;
    std::optional<int> diaSemana_;
    QString intervaloTexto_;
    std::optional<int> intervaloDias_;
    QString diaMesTexto_;
    std::optional<int> diaMes_;
    std::optional<QDateTime> dataInicio_;
};
