#pragma once

#include <QString>

#include <optional>

// The position a client's notes may carry as one tag "[GEOLOC:<latitude>,<longitude>]". The
// tag lives inside the notes text, so it travels wherever the notes go (database, ERP upload).
// None of the operations fails: anything unexpected is logged and gives the result stated.
class ClienteGeolocHelper {
public:
    struct Posicao {
        double latitude = 0;
        double longitude = 0;
        bool operator==(const Posicao &) const = default;
    };

    // The text is not empty and holds "[GEOLOC:" (well formed or not).
    static bool temGeolocalizacao(const QString &texto);
    // The position of the first tag; none when that tag is malformed. Only finite decimal numbers
    // are read ("nan", "inf" and hexadecimal give none), so a map link never gets anything else.
    static std::optional<Posicao> extrairGeolocalizacao(const QString &texto);
    // The text without its first tag and with a new tag on a line of its own at the end.
    static QString adicionarGeolocalizacao(const QString &texto, double latitude, double longitude);
    // The text without its first tag, the text around it joined by one line break.
    static QString removerGeolocalizacao(const QString &texto);
    // "Lat: -23.500000, Lon: -46.250000".
    static QString formatarGeolocalizacaoParaExibicao(double latitude, double longitude);

    // A coordinate as written in the tag: the shortest decimal that reads back to the same double,
    // never in exponent form, ".0" on whole values (-23.0). Empty for a value that is not finite.
    static QString numeroDaTag(double valor);
    // A coordinate of a tag: optional sign, decimal digits, optional exponent; nothing else.
    static std::optional<double> lerNumero(const QString &texto);
};
