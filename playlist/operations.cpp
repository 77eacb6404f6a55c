#include "playlist/operations.h"

#include "playlist/add_files.h"

namespace playlist {

void 列表操作::删除当前项() { w_.列表框1.removeItem(w_.列表框1.currentIndex()); }

void 列表操作::清空播放列表() { w_.列表框1.clear(); }

void 列表操作::移到顶部() {
    auto& 列表 = w_.列表框1;
    const int i = 列表.currentIndex();
    if (i < 0) return;
    列表.moveItem(i, 0);
    列表.setCurrentIndex(0);
}

void 列表操作::移到底部() {
    auto& 列表 = w_.列表框1;
    const int i = 列表.currentIndex();
    if (i < 0) return;
    列表.moveItem(i, 列表.count() - 1);
    列表.setCurrentIndex(列表.count() - 1);
}

void 列表操作::添加音频文件() {
    添加文件窗口 窗口(w_.列表框1);
    窗口.运行();
}

}  // namespace playlist
