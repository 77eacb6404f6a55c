#include "about/about.h"

#include "forms/maker.h"

namespace about {

void 显示关于(platform::Dialogs& 对话框, const std::function<void(forms::关于窗口&)>& opened) {
    {
        forms::关于窗口 窗体;
        ui::bind(窗体.form, forms::关于窗口事件表(), {{"关闭", [&窗体](const std::string&) { 窗体.窗口.close(); }}});
        if (opened) opened(窗体);
        窗体.窗口.runModal();
    }
    对话框.about(kAboutTitle, std::string("作者：") + forms::kAuthor + "\n");
}

}  // namespace about
