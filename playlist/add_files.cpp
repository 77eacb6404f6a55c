// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/add_files.h"

#include <filesystem>

#include "platform/system/file_search.h"
#include "platform/ui/event_loop.h"
#include "platform/system/volumes.h"

namespace playlist {

添加文件窗口::添加文件窗口(ui::ListBox& 列表) : 列表_(列表) {
    auto& f = 窗体_;
    std::error_code error;
    const std::string start = std::filesystem::current_path(error).string();
    const std::string here = start.empty() ? "/" : start;

    // The boxes start where the process stands, before any event is bound,
    // so nothing reads the volume's root on the way there.
    f.驱动器框1.setDrive(platform::volumeOf(here, f.驱动器框1.drives()));
    f.目录框1.setDirectory(here);
    f.文件框1.setDirectory(here);
    f.组合框1.setCurrentIndex(0);
    f.文件框1.setPattern(f.组合框1.text(0));
    // A screen reader names each box by the label beside it.
    f.驱动器框1.setLabel(f.标签1);
    f.组合框1.setLabel(f.标签4);
    f.目录框1.setLabel(f.标签3);
    f.文件框1.setLabel(f.标签2);

    ui::bind(f.form, forms::打开音频文件窗口事件表(), [this](forms::打开音频文件窗口操作 op) { return 操作(op); });
}

ui::Operation 添加文件窗口::操作(forms::打开音频文件窗口操作 op) {
    using Op = forms::打开音频文件窗口操作;
    auto run = [](auto handler) -> ui::Operation { return [handler](const std::string&) { handler(); }; };
    switch (op) {
    case Op::驱动器改变: return run([this] { 驱动器改变(); });
    case Op::目录改变: return run([this] { 目录改变(); });
    case Op::类型选定: return run([this] { 类型选定(); });
    case Op::添加并关闭: return run([this] { 添加并关闭(); });
    case Op::关闭: return run([this] { 窗体_.窗口.close(); });
    }
    return {};
}

void 添加文件窗口::驱动器改变() { 窗体_.目录框1.setDirectory(窗体_.驱动器框1.drive()); }

void 添加文件窗口::目录改变() { 窗体_.文件框1.setDirectory(窗体_.目录框1.directory()); }

void 添加文件窗口::类型选定() { 窗体_.文件框1.setPattern(窗体_.组合框1.text(窗体_.组合框1.currentIndex())); }

// Every matching file of the one directory, in name order. A folder of a
// million files takes a while to read and sort: that runs beside the window,
// and the paths go into the list in one batch, one update of the list rather
// than one per file.
void 添加文件窗口::添加并关闭() {
    auto& f = 窗体_;
    const std::string 类型 = f.组合框1.text(f.组合框1.currentIndex());
    const std::string 目录 = f.目录框1.directory();
    auto 路径 = ui::whileWorking([&](std::stop_token 停止) { return platform::plainFilePathsOf(目录, {类型}, 停止); });
    if (ui::ending()) return;
    列表_.addItems(std::move(路径));
    f.窗口.close();
}

}  // namespace playlist
