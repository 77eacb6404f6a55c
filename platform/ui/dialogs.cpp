// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStringList>
#include <QTranslator>

#include <cstdio>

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

// The player speaks Chinese whatever the user's locale, and so do Qt's own
// dialogs once its Chinese translations are loaded: 确定 and 取消, not OK and
// Cancel. Loaded when the first dialog opens, so a start that shows none
// does not pay for them.
void speakChinese() {
    static bool tried = false;
    if (tried) return;
    tried = true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
        std::fprintf(stderr, "ruvomp3: Qt's Chinese translations are missing; system dialogs speak English\n");
    }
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
        speakChinese();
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

    void message(const std::string& title, const std::string& text) override {
        speakChinese();
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok, parent());
        box.exec();
    }

    void about(const std::string& title, const std::string& text) override {
        speakChinese();
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok, parent());
        box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        // The box is as wide as its text, and a title bar that narrow cuts
        // the title short: the text is given room for the whole title, the
        // title bar's buttons and frame besides.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            const int titleWidth = label->fontMetrics().horizontalAdvance(box.windowTitle());
            label->setMinimumWidth(titleWidth + 120);
        }
        box.exec();
    }

private:
    QWidget* owner_;
};

}  // namespace

std::unique_ptr<Dialogs> qtDialogs(QWidget* owner) { return std::make_unique<QtDialogs>(owner); }

}  // namespace platform
