#pragma once

#include "models/RowConversionError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>

// The shared machinery of the row models. A model is a plain struct with one member per
// column; it declares its table once as a RowSchema, a list of columns made with
// rowmodel::column(name, &Model::member, tags...). The member's C++ type gives the column's
// kind and whether NULL is allowed (std::optional); the tags carry the few per-column
// exceptions to the strict reading. See ARCHITECTURE.md, "Row models".
namespace rowmodel {

// NULL reads as this value (for a non-optional member).
template <typename T> struct Default { T value; };
// A value of another kind reads as the default (none for an optional member) instead of
// failing; an integer column then also takes a real, truncated toward zero.
struct Lenient {};
// A real column also takes an integer.
struct IntegerAsReal {};
// An integer column also takes a real, truncated toward zero; other kinds still fail.
struct TruncateReal {};

struct ReadFlags {
    bool lenient = false;
    bool integerAsReal = false;
    bool truncateReal = false;
};

// How one C++ value type is read from and written to a row value. read() answers none for a
// value of another kind; it is never given NULL. A new kind (an enumeration stored as text,
// say) is added by specialising this template next to its model.
template <typename T> struct ValueTraits;

template <> struct ValueTraits<qint64> {
    static constexpr const char *kind = "inteiro";
    static std::optional<qint64> read(const QVariant &value, ReadFlags flags);
    static QVariant write(qint64 value) { return value; }
};
template <> struct ValueTraits<int> {
    static constexpr const char *kind = "inteiro";
    static std::optional<int> read(const QVariant &value, ReadFlags flags);
    static QVariant write(int value) { return qint64(value); }
};
template <> struct ValueTraits<double> {
    static constexpr const char *kind = "real";
    static std::optional<double> read(const QVariant &value, ReadFlags flags);
    static QVariant write(double value) { return value; }
};
template <> struct ValueTraits<QString> {
    static constexpr const char *kind = "texto";
    static std::optional<QString> read(const QVariant &value, ReadFlags flags);
    static QVariant write(const QString &value) { return value; }
};
// Written 1 or 0; read true only for the integer 1, false for any other integer.
template <> struct ValueTraits<bool> {
    static constexpr const char *kind = "inteiro 0/1";
    static std::optional<bool> read(const QVariant &value, ReadFlags flags);
    static QVariant write(bool value) { return qint64(value ? 1 : 0); }
};
// ISO-8601 text through DateTimeCodec; an invalid QDateTime is written as NULL.
template <> struct ValueTraits<QDateTime> {
    static constexpr const char *kind = "data-hora ISO-8601";
    static std::optional<QDateTime> read(const QVariant &value, ReadFlags flags);
    static QVariant write(const QDateTime &value);
};
template <> struct ValueTraits<QByteArray> {
    static constexpr const char *kind = "bytes";
    static std::optional<QByteArray> read(const QVariant &value, ReadFlags flags);
    static QVariant write(const QByteArray &value) { return value; }
};

// A short description of a value for conversion errors.
QString describeValue(const QVariant &value);

template <typename T> struct OptionalMember {
    static constexpr bool isOptional = false;
    using Value = T;
};
template <typename T> struct OptionalMember<std::optional<T>> {
    static constexpr bool isOptional = true;
    using Value = T;
};

template <typename Model> struct Column {
    QString name;
    // Stores the value in the model; answers the problem, or an empty text when it was read.
    std::function<QString(Model &, const QVariant &)> read;
    std::function<QVariant(const Model &)> write;
    // Whether write() would give exactly this stored value: the same kind and value (an integer
    // is not the same as its text, nor NULL as an empty text).
    std::function<bool(const Model &, const QVariant &)> holds;
};

// The comparison holds() makes, without building the written value for the kinds a row holds
// most (a download compares every column of tens of thousands of rows).
template <typename T> bool writtenAs(const QVariant &stored, const T &value) {
    if constexpr (std::is_same_v<T, QString>) {
        return stored.typeId() == QMetaType::QString &&
               *static_cast<const QString *>(stored.constData()) == value;
    } else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, int> || std::is_same_v<T, bool>) {
        return stored.typeId() == QMetaType::LongLong &&
               *static_cast<const qint64 *>(stored.constData()) == qint64(value);
    } else {
        const QVariant written = ValueTraits<T>::write(value);
        return stored.isNull() == written.isNull() &&
               (stored.isNull() || (stored.typeId() == written.typeId() && stored == written));
    }
}

template <typename T> constexpr bool isDefaultTag = false;
template <typename T> constexpr bool isDefaultTag<Default<T>> = true;

template <typename Value> struct ColumnTags {
    ReadFlags flags;
    std::optional<Value> fallback;

    template <typename T> void apply(const Default<T> &tag) { fallback = Value(tag.value); }
    void apply(Lenient) { flags.lenient = true; }
    void apply(IntegerAsReal) { flags.integerAsReal = true; }
    void apply(TruncateReal) { flags.truncateReal = true; }
};

template <typename Model, typename Member, typename... Tags>
Column<Model> column(const char *name, Member Model::*member, Tags... tags) {
    using Traits = OptionalMember<Member>;
    using Value = typename Traits::Value;
    ColumnTags<Value> options;
    (options.apply(tags), ...);
    static_assert(!(Traits::isOptional && (isDefaultTag<Tags> || ...)),
                  "an optional member reads NULL as none; it takes no default");

    Column<Model> result;
    result.name = QString::fromLatin1(name);
    result.read = [member, options](Model &model, const QVariant &value) -> QString {
        if (value.isNull()) {
            if constexpr (Traits::isOptional) {
                model.*member = std::nullopt;
                return {};
            } else {
                if (!options.fallback)
                    return QStringLiteral("valor obrigatório é NULL");
                model.*member = *options.fallback;
                return {};
            }
        }
        if (std::optional<Value> read = ValueTraits<Value>::read(value, options.flags)) {
            model.*member = std::move(*read);
            return {};
        }
        if (!options.flags.lenient)
            return QStringLiteral("esperado %1, recebido %2")
                .arg(QString::fromLatin1(ValueTraits<Value>::kind), describeValue(value));
        if constexpr (Traits::isOptional)
            model.*member = std::nullopt;
        else
            model.*member = options.fallback.value_or(Value{});
        return {};
    };
    result.write = [member](const Model &model) -> QVariant {
        if constexpr (Traits::isOptional) {
            const Member &stored = model.*member;
            return stored ? ValueTraits<Value>::write(*stored) : QVariant();
        } else {
            return ValueTraits<Value>::write(model.*member);
        }
    };
    result.holds = [member](const Model &model, const QVariant &stored) -> bool {
        if constexpr (Traits::isOptional) {
            const Member &value = model.*member;
            return value ? writtenAs(stored, *value) : stored.isNull();
        } else {
            return writtenAs(stored, model.*member);
        }
    };
    return result;
}

} // namespace rowmodel

// The table of one row model: its name and its columns in table order.
template <typename Model> class RowSchema {
public:
    RowSchema(QString table, std::initializer_list<rowmodel::Column<Model>> columns)
        : table_(std::move(table))
        , columns_(columns) {}

    const QString &table() const { return table_; }

    QStringList columnNames() const {
        QStringList names;
        for (const auto &column : columns_)
            names << column.name;
        return names;
    }

    // Strict: throws RowConversionError naming the table and column of the first value that
    // does not fit. A column missing from the map counts as NULL; extra keys are ignored.
    Model fromMap(const QVariantMap &row) const {
        Model model{};
        for (const auto &column : columns_) {
            const QString problem = column.read(model, row.value(column.name));
            if (!problem.isEmpty())
                throw RowConversionError(table_, column.name, problem);
        }
        return model;
    }

    // The same reading for rows given as positional values under one list of names (what a
    // query gives once for all its rows): positionsIn finds each column's place once, then
    // fromValues reads any number of rows without a lookup by name. A name given twice counts
    // at its last place, as in a map; a column missing from names counts as NULL.
    QList<qsizetype> positionsIn(const QStringList &names) const {
        QList<qsizetype> positions;
        positions.reserve(columns_.size());
        for (const auto &column : columns_)
            positions.append(names.lastIndexOf(column.name));
        return positions;
    }

    Model fromValues(const QList<qsizetype> &positions, const QVariantList &values) const {
        static const QVariant null;
        Model model{};
        for (qsizetype i = 0; i < columns_.size(); ++i) {
            const auto &column = columns_.at(i);
            const qsizetype at = positions.at(i);
            const QString problem = column.read(model, at >= 0 && at < values.size() ? values.at(at) : null);
            if (!problem.isEmpty())
                throw RowConversionError(table_, column.name, problem);
        }
        return model;
    }

    // Every column, none as NULL, except an absent "id": left out so that SQLite assigns one
    // on insert (and an update by id matches nothing).
    QVariantMap toMap(const Model &model) const {
        QVariantMap map;
        for (const auto &column : columns_) {
            QVariant value = column.write(model);
            if (value.isNull() && column.name == QLatin1String("id"))
                continue;
            map.insert(column.name, std::move(value));
        }
        return map;
    }

    // Every column's value in table order, "id" included (NULL when absent): what toMap gives,
    // without building a map, for the writes that bind by position.
    QVariantList toValues(const Model &model) const {
        QVariantList values;
        values.reserve(columns_.size());
        for (const auto &column : columns_)
            values.append(column.write(model));
        return values;
    }

    // Whether values, in table order, are exactly what toValues would give for the model.
    bool holds(const QVariantList &values, const Model &model) const {
        if (values.size() != columns_.size())
            return false;
        for (qsizetype i = 0; i < columns_.size(); ++i)
            if (!columns_.at(i).holds(model, values.at(i)))
                return false;
        return true;
    }

private:
    QString table_;
    QList<rowmodel::Column<Model>> columns_;
};
