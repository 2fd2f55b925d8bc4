# sources of this area: list(APPEND ENGINE_SOURCES src/...)
