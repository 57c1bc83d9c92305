// Replaced as the store grows.
