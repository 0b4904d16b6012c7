"""How-to pages (stub while drawing)."""
COUNT = 21


def page(doc, n):
    return '<rect width="300" height="400" fill="#fff8ea"/>'
