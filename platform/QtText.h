#pragma once
// The boundary between the program's Windows-1250 texts and Qt's Unicode strings.

#include <QString>
#include <string>

#include "runtime/cp1250.h"

inline QString ToQt(const std::string& cp1250) { return QString::fromStdString(Cp1250ToUtf8(cp1250)); }
inline std::string FromQt(const QString& text) { return Utf8ToCp1250(text.toStdString()); }
// A caption as a screen reader reads it: without the "&" that marks its access key.
inline QString AccessibleName(const std::string& caption) { return ToQt(caption).remove('&'); }
