#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QMessageBox>
#include <QStringList>

namespace platform {

std::string qtFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i], pattern = parts[i + 1];
        // Qt reads the pattern from the last parentheses of an entry.
        entries << (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))
                        ? description
                        : description + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return entries.join(QStringLiteral(";;")).toStdString();
}

namespace {

// "*.qvl" → "qvl"
QString suffixOf(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    if (parts.size() < 2) return {};
    const QString pattern = parts[1];
    const qsizetype dot = pattern.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : pattern.mid(dot + 1);
    return suffix.contains(QLatin1Char('*')) ? QString() : suffix;
}

class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* owner) : owner_(owner) {
        // Qt's file dialog keeps its history and the last folder in the
        // user's QtProject settings whenever one closes, and nothing turns
        // that off. The player reads and writes no settings, so its dialogs
        // are given a settings folder in which no file can ever be made.
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    }

    // Dialogs sit over the window the user is working in.
    QWidget* parent() const { return owner_ ? owner_ : QApplication::activeWindow(); }

    std::optional<std::string> chooseFile(const ui::FileDialogSpec& spec) override {
        const bool save = spec.mode() == ui::FileDialogSpec::Mode::Save;
        QFileDialog dialog(parent(), QString::fromStdString(spec.title()));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(QString::fromStdString(qtFilter(spec.filter())));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (save) dialog.setDefaultSuffix(suffixOf(spec.filter()));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front().toStdString();
    }

    void message(const std::string& text) override {
        QMessageBox box(QMessageBox::NoIcon, QString(), QString::fromStdString(text), QMessageBox::Ok, parent());
        box.exec();
    }

    void about(const std::string& title, const std::string& text) override {
        QMessageBox::about(parent(), QString::fromStdString(title), QString::fromStdString(text));
    }

private:
    QWidget* owner_;
};

}  // namespace

std::unique_ptr<Dialogs> qtDialogs(QWidget* owner) { return std::make_unique<QtDialogs>(owner); }

}  // namespace platform
