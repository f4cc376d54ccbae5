# Qt's headers make most of the compile time of a file of ours: each library compiles those it
# uses most once, as a precompiled header, and the test programs share the test support's.
set(velanor_core_headers
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QList>
    <QObject> <QRegularExpression> <QString> <QStringList> <QTimer>)
set(velanor_widgets_headers ${velanor_core_headers}
    <QAction> <QApplication> <QComboBox> <QDialog> <QLabel> <QLineEdit> <QMenuBar>
    <QPushButton> <QRadioButton> <QScrollBar> <QStatusBar> <QWidget>)
set(velanor_test_headers ${velanor_widgets_headers} <QProcess> <QTemporaryDir> <QTest>)

# velanor_qt_headers(TARGET core|widgets|test)
function(velanor_qt_headers target kind)
    target_precompile_headers(${target} PRIVATE ${velanor_${kind}_headers})
endfunction()
