#pragma once

#include "models/Cliente.h"
#include "models/EnderecoCliente.h"
#include "modules/route/services/EnderecoVisitaUtils.h"

#include <QColor>
#include <QFrame>

#include <optional>

class DatabaseHelper;
class QLabel;
class QProgressBar;
class QPushButton;
class UrlOpener;

// What the route run's client cards share: the client, its avatar (a letter until the photo is
// read), and the address, which first comes from the client record and then from the preferred
// address read in the background, with a thin loading bar while neither has given one. The read
// runs on a worker; a result for a card already gone is dropped.
class CardClienteBase : public QFrame {
    Q_OBJECT
public:
    bool carregando() const { return carregando_; }
    // What the avatar shows: "letra", "foto" or "vazio" (a photo that could not be decoded, on
    // the cards that say so).
    QString avatar() const;
    // The address text shown (empty when there is none).
    QString enderecoTexto() const { return endereco_; }

    // The default phone's type of the client; none without id, without a default phone, or
    // when the read fails.
    static std::optional<QString> obterTipoTelefone(DatabaseHelper &db, std::optional<qint64> idCliente);

protected:
    struct Lido {
        std::optional<QByteArray> foto;
        std::optional<QString> tipoTelefone;
        std::optional<EnderecoCliente> endereco;
    };

    CardClienteBase(const Cliente &cliente, EnderecoVisitaUtils::Fallback formatarEndereco, UrlOpener &opener,
                    QWidget *parent);

    // The letter in a circle of `fundo`; a photo read later replaces it. With `fundoFotoInvalida`
    // a photo that cannot be decoded shows as an empty circle of that colour, else the letter stays.
    QLabel *criarAvatar(int px, const QColor &fundo, int fontePx, std::optional<QColor> fundoFotoInvalida,
                        QWidget *parent);
    // The address parts: its text, the button that opens it on the map, and the loading bar.
    QLabel *criarEnderecoTexto(const QString &style, QWidget *parent);
    QPushButton *criarBotaoMapa(const QString &texto, const char *variante, QWidget *parent);
    QProgressBar *criarEnderecoCarregando();
    // The widget hidden while there is no address.
    void definirEnderecoVisivel(QWidget *enderecoVisivel) { enderecoVisivel_ = enderecoVisivel; }
    // Shows the address known so far; the constructors call it once the card is laid out.
    void mostrarEndereco();
    // Reads the photo and the preferred address (and the default phone's type when asked).
    void lerEmSegundoPlano(DatabaseHelper &db, bool comTipoTelefone);
    virtual void aplicar(const Lido &lido);

    static QLabel *textLabel(const QString &text, const QString &style, QWidget *parent);
    static QLabel *iconLabel(QIcon (*painter)(const QColor &), const QColor &color, int px, QWidget *parent);

    static const QColor kAccent;
    const Cliente cliente_;

private:
    EnderecoVisitaUtils::Fallback formatarEndereco_;
    UrlOpener &opener_;
    bool carregando_ = true;
    QString endereco_;
    int avatarPx_ = 0;
    std::optional<QColor> fundoFotoInvalida_;
    QLabel *avatar_ = nullptr;
    QWidget *enderecoVisivel_ = nullptr;
    QLabel *enderecoLabel_ = nullptr;
    QProgressBar *enderecoCarregando_ = nullptr;
};
