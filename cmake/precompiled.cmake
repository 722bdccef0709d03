# Precompiled headers for the libraries whose many sources share heavy headers (the window's
# Qt Widgets, the service's nlohmann-json): such a target parses them once instead of once per
# source. Turn them off with -DCORVADA_PCH=OFF, e.g. to see that each source includes what it uses.
# The test programs go without: there GCC 12 then warns falsely (array-bounds) inside
# std::string concatenation.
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
