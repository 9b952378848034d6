list(APPEND FENVARO_QML_FILES presentation/chat/ChatPage.qml)
