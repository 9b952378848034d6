list(APPEND FENVARO_QML_FILES
    presentation/chat/ChatPage.qml
    presentation/chat/widgets/ChatInputArea.qml
    presentation/chat/widgets/ChatBubble.qml
    presentation/chat/widgets/ChatBubbleShape.qml
    presentation/chat/widgets/MarkdownRichText.qml
    presentation/chat/widgets/TypewriterText.qml
    presentation/chat/widgets/ChatIndicatorShell.qml
    presentation/chat/widgets/ChatTypingIndicator.qml
    presentation/chat/widgets/ChatScanningIndicator.qml
    presentation/chat/widgets/ChatScanIcon.qml
    presentation/chat/widgets/ChatEmbeddedHeader.qml
    presentation/chat/widgets/ChatAttachSheet.qml
    presentation/chat/widgets/FullScreenImageViewer.qml
)
# The assistant chat's controllers and text rules.
list(APPEND FENVARO_SOURCES
    presentation/chat/chat_page.h presentation/chat/chat_page.cpp
    presentation/chat/widgets/chat_input_area.h presentation/chat/widgets/chat_input_area.cpp
    presentation/chat/widgets/markdown_rich_text.h presentation/chat/widgets/markdown_rich_text.cpp
    presentation/chat/widgets/typewriter_text.h presentation/chat/widgets/typewriter_text.cpp
    presentation/chat/widgets/chat_picture.h presentation/chat/widgets/chat_picture.cpp
)
