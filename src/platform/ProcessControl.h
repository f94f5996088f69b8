#pragma once

#include <QString>
#include <QStringList>

// What the application needs of the operating system's process control.
class ProcessControl {
public:
    virtual ~ProcessControl() = default;

    // Absolute path of the running executable; empty when unknown.
    virtual QString executablePath() const = 0;
    // Arguments of the running process, without the program name.
    virtual QStringList arguments() const = 0;
    virtual QString workingDirectory() const = 0;
    // Starts a process that outlives this one, with this process's environment plus
    // `environment` ("NAME=value" entries); throws std::runtime_error when it cannot start.
    virtual void startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory, const QStringList &environment) = 0;
    virtual void exitProcess(int code) = 0;
    // Closes the application as if the user closed its last window.
    virtual void closeApplication() = 0;
};

class SystemProcessControl : public ProcessControl {
public:
    QString executablePath() const override;
    QStringList arguments() const override;
    QString workingDirectory() const override;
    void startDetached(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                       const QStringList &environment) override;
    void exitProcess(int code) override;
    void closeApplication() override;
};
