#pragma once

#include "reports/reportlayout.h"

// Every customer: "Customer Information Report", over "select * from customer_table".
const ReportLayout& DataReport1();
// Every product row: "Product Report", over "select * from product_table".
const ReportLayout& DataReport2();
