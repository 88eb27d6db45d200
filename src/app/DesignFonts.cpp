/*
 * Maps each of seven Windows family names used by the window designs to the same three installed
 * CJK families, in that order.
 */
#include "app/DesignFonts.h"

#include <QFont>
#include <QStringList>

namespace bramel {

void substituteDesignFonts() {
    const QStringList installed = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Droid Sans Fallback"};
    for (const char* family : {"宋体", "微软雅黑", "华文新魏", "黑体", "新宋体", "楷体", "仿宋"})
        QFont::insertSubstitutions(QString::fromUtf8(family), installed);
}

}  // namespace bramel
