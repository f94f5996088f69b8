#pragma once

#include "models/Cliente.h"
#include "models/EnderecoCliente.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the client list that need no screen: a client's synchronisation status word, its
// upload error and the data still missing for an electronic invoice (NFe).
namespace ClienteListaRegras {

// "novo", else "sincronizado" / "modificado" for a client the ERP knows, else "desconhecido".
QString statusSincronizacao(const Cliente &cliente);
bool temErroEnvio(const Cliente &cliente);
// The problems in display order; an address field is taken from the client's own column first,
// then from its default address.
QStringList validarDadosNFe(const Cliente &cliente, const std::optional<EnderecoCliente> &enderecoPadrao);
QStringList validarDadosNFe(const Cliente &cliente, const EnderecoCliente *enderecoPadrao);

} // namespace ClienteListaRegras

// The search texts of a list of entries laid one after another in one UTF-8 buffer, each entry
// closed by a separator: a search runs over the whole buffer at once (a fast byte search), or
// over the slices of a few entries when a narrowed search has only those left.
class ClienteListaIndice {
public:
    // What is searched for, prepared once per keystroke. The search looks for the needle's least
    // common byte with memchr and compares the whole needle only where that byte is.
    class Agulha {
    public:
        explicit Agulha(const QString &texto);
        bool vazia() const { return bytes_.isEmpty(); }
        qsizetype em(QByteArrayView onde, qsizetype de) const;

    private:
        QByteArray bytes_;
        qsizetype pivo_ = 0; // position of the byte memchr looks for
    };

    void reservar(qsizetype entradas, qsizetype bytes);
    // Adds one field to the entry being built; fecharEntrada ends it.
    void adicionar(const QString &campo);
    void fecharEntrada();
    qsizetype entradas() const { return inicios_.size() - 1; }
    bool contem(qsizetype entrada, const Agulha &agulha) const;
    // Sets marcas[i] for every entry i that holds the needle.
    void marcar(const Agulha &agulha, std::vector<char> &marcas) const;

private:
    QByteArray dados_;
    QList<qsizetype> inicios_{0}; // where each entry starts, and the end of the last one
};

// What the client list works on: every client prepared once per load for the search (lower-cased
// texts and digit strings), its status and NFe problems, the store links, the status filter and
// the search. The search and the filter run on every keystroke over these prepared entries only.
class ClienteListaEstado {
public:
    struct Item {
        Cliente cliente;
        QString status;
        bool erroEnvio = false;
        QStringList problemasNfe;
    };

    // A load's entries with their search texts (built on a worker).
    struct Preparo {
        QList<Item> itens;
        // The lower-cased searchable texts of the client row (the phone as stored).
        ClienteListaIndice textos;
        // The digits of cnpj, cpf and phone, a non-digit between them.
        ClienteListaIndice digitos;
    };

    struct Contadores {
        qint64 total = 0;
        qint64 novos = 0;
        qint64 sincronizados = 0;
        qint64 modificados = 0;
        qint64 incompletos = 0;
        qint64 erroSync = 0;
    };

    // Prepares the entries (may run on a worker). A client with an address, e-mail or phone the
    // ERP refused (`comContatoRecusado`) shows an upload error as a refused client does.
    static Preparo preparar(const QList<Cliente> &clientes, const QHash<qint64, EnderecoCliente> &enderecos,
                            const QSet<qint64> &comContatoRecusado = {});

    // A finished load. `versaoPreparo` is the preparation version the entries were built with;
    // when default addresses arrived meanwhile, the NFe problems are worked out again here.
    void aplicarCarga(Preparo preparo, int versaoPreparo, const QList<qint64> &vinculados, bool temLoja);
    int versaoPreparo() const { return versaoPreparo_; }
    const QHash<qint64, QString> &responsaveis() const { return responsaveis_; }
    const QHash<qint64, EnderecoCliente> &enderecosPadrao() const { return enderecos_; }

    // Names are added or replaced, never removed.
    void adicionarResponsaveis(const QHash<qint64, QString> &nomes);
    // The map is replaced; the NFe problems follow.
    void substituirEnderecosPadrao(const QHash<qint64, EnderecoCliente> &enderecos);

    void setSomenteVinculados(bool somente);
    bool somenteVinculados() const { return somenteVinculados_; }
    void setFiltro(const std::optional<QString> &filtro);
    const std::optional<QString> &filtro() const { return filtro_; }
    // Lower-cased, then trimmed.
    void setBusca(const QString &texto);
    const QString &busca() const { return busca_; }

    bool vinculado(qint64 idCliente) const { return vinculados_.contains(idCliente); }
    void vincular(qint64 idCliente);
    void desvincular(qint64 idCliente);

    const QList<Item> &itens() const { return itens_; }
    const Item &item(int posicao) const { return itens_.at(posicao); }
    // Positions in itens(): the base list (all, or the linked ones) and the list on show.
    const QList<int> &base() const { return base_; }
    const QList<int> &exibidos() const { return exibidos_; }
    int totalClientes() const { return int(itens_.size()); }
    Contadores contadores() const { return contadores_; }

private:
    void reconstruirBase();
    void atualizarContadores();
    void aplicarFiltros();
    void reconstruirNomes();
    void invalidarBusca();

    QList<Item> itens_;
    ClienteListaIndice textos_;
    ClienteListaIndice digitos_;
    ClienteListaIndice nomes_; // the responsible person's name, lower-cased, per entry
    QList<int> base_;
    QList<int> exibidos_;
    QSet<qint64> vinculados_;
    bool temLoja_ = false;
    bool somenteVinculados_ = false;
    std::optional<QString> filtro_;
    QString busca_;
    QHash<qint64, QString> responsaveis_;
    QHash<qint64, EnderecoCliente> enderecos_;
    int versaoPreparo_ = 0;
    Contadores contadores_;

    // The last search over an unchanged list: a longer text that contains it only narrows it.
    struct UltimaBusca {
        QString q;
        QString d;
        int geracao = -1;
    } ultima_;
    int geracaoLista_ = 0; // moves whenever the list on which the search runs changes
    QList<int> porFiltro_; // the base list after the status filter
    // Results of the last texts searched over the same list (deleting back finds them here).
    QHash<QString, QList<int>> recentes_;
    std::vector<char> marcas_; // scratch: entries a whole-buffer search found
};
