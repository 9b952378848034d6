list(APPEND FENVARO_SOURCES
    data/services/receipt/local_ocr_service.h data/services/receipt/local_ocr_service.cpp
)
