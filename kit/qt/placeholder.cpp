namespace kit::qt {}
