list(APPEND FENVARO_SOURCES
    data/services/receipt/local_ocr_service.h data/services/receipt/local_ocr_service.cpp
    data/services/receipt/receipt_text_recognizer.h data/services/receipt/receipt_text_recognizer.cpp
)
