# Precompiled headers for the targets whose many sources share heavy headers (Qt Widgets,
# nlohmann-json, cpp-httplib, GoogleTest): such a target parses them once instead of once per
# source. Turn them off with -DCORVADA_PCH=OFF, e.g. to see that each source includes what it uses.
option(CORVADA_PCH "Precompile the headers the larger targets share" ON)

set(CORVADA_PCH_STD <algorithm> <chrono> <functional> <map> <memory> <mutex> <optional> <string>
    <string_view> <thread> <vector>)
set(CORVADA_PCH_QT_WIDGETS <QAction> <QApplication> <QCheckBox> <QDialog> <QHBoxLayout> <QLabel>
    <QLineEdit> <QListWidget> <QPainter> <QPushButton> <QString> <QStyle> <QTabWidget>
    <QTextDocument> <QTimer> <QVBoxLayout> <QWidget>)

# corvada_precompile(TARGET HEADER...) precompiles HEADER... for TARGET's sources.
function(corvada_precompile target)
  if(CORVADA_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# corvada_precompile_like(TARGET FROM) gives TARGET the precompiled headers FROM builds. Both
# must be built with the same flags (both executables, or both libraries: PIE and PIC differ).
function(corvada_precompile_like target from)
  if(CORVADA_PCH)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
