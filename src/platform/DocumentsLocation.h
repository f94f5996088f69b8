#pragma once

#include <QString>

// The user's documents folder, where order documents and the order logo are written. path()
// makes the folder when it is missing and throws std::runtime_error when it cannot.
class DocumentsLocation {
public:
    virtual ~DocumentsLocation() = default;
    virtual QString path() = 0;
    // The same folder without making it: empty when it is not there (nothing to look for then).
    virtual QString existingPath() = 0;

    // The platform's documents folder (on Windows the user's Documents).
    static DocumentsLocation &system();
};

// A folder chosen by the caller (tests, benchmarks).
class FixedDocumentsLocation final : public DocumentsLocation {
public:
    explicit FixedDocumentsLocation(QString path)
        : path_(std::move(path)) {}
    QString path() override;
    QString existingPath() override;

private:
    QString path_;
};
