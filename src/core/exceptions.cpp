// Placeholder; replaced by the exception definitions.
